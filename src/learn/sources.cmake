list(APPEND LEARNING_SOURCES
  src/learn/weights.cpp
  src/learn/score_file.cpp
  src/learn/td_learn.cpp
)
