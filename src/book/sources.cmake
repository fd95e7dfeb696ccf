list(APPEND CORE_SOURCES
  src/book/book_file.cpp
  src/book/book_choice.cpp
  src/book/book_dialogue.cpp
  src/book/book_build.cpp
  src/book/book_edit.cpp
)

# Book and PGN files may pass 2 GB: 64-bit file offsets on 32-bit platforms too.
set_source_files_properties(
  src/book/book_file.cpp src/book/book_build.cpp src/book/book_edit.cpp src/book/book_learn.cpp
  PROPERTIES COMPILE_DEFINITIONS _FILE_OFFSET_BITS=64)

# Book learning exists in the learning form only.
list(APPEND LEARNING_SOURCES src/book/book_learn.cpp)
