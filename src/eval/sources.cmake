list(APPEND CORE_SOURCES
  src/eval/values.cpp
  src/eval/weights.cpp
  src/eval/mobility.cpp
  src/eval/pawns.cpp
)
list(APPEND CONSOLE_SOURCES
  src/eval/eval.cpp
)
list(APPEND LEARNING_SOURCES
  src/eval/eval_learn.cpp
  src/eval/weights_learn.cpp
)
