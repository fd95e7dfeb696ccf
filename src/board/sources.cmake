list(APPEND CORE_SOURCES
  src/board/attacks.cpp
  src/board/make_move.cpp
  src/board/move_gen.cpp
  src/board/position.cpp
  src/board/swap.cpp
  src/board/captures.cpp
  src/board/checks.cpp
  src/board/move_text.cpp
)
# The console form's key tables are constants; the learning form makes its own at start-up.
list(APPEND CONSOLE_SOURCES src/board/hash_keys.cpp)
list(APPEND LEARNING_SOURCES src/board/hash_keys_mt.cpp)

# Positions are copied at every node. For a block of this size GCC picks a string instruction
# with a slow start-up; a vector loop copies it markedly faster (x86 only).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i[3-6]86")
  target_compile_options(corvane_flags INTERFACE -mmemcpy-strategy=vector_loop:-1:noalign)
endif()
