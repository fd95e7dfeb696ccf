list(APPEND CORE_SOURCES
  src/book/book_file.cpp
  src/book/book_choice.cpp
  src/book/book_dialogue.cpp
  src/book/book_build.cpp
  src/book/book_edit.cpp
)
