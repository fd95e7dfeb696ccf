list(APPEND CORE_SOURCES
  src/book/book.cpp
)
