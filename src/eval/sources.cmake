target_sources(corvane_core PRIVATE
  src/eval/values.cpp
  src/eval/weights.cpp
  src/eval/mobility.cpp
  src/eval/eval.cpp
)
