target_sources(corvane_core PRIVATE
  src/book/book.cpp
)
