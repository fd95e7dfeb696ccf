list(APPEND CORE_SOURCES
  src/eval/values.cpp
  src/eval/weights.cpp
  src/eval/mobility.cpp
  src/eval/eval.cpp
)
