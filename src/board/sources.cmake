target_sources(corvane_core PRIVATE
  src/board/attacks.cpp
  src/board/hash_keys.cpp
  src/board/make_move.cpp
  src/board/move_gen.cpp
  src/board/position.cpp
  src/board/swap.cpp
)
