list(APPEND CORE_SOURCES
  src/control/commands.cpp
  src/control/display.cpp
  src/control/epd.cpp
  src/control/game_rec.cpp
  src/control/input.cpp
  src/control/logs.cpp
  src/control/main_loop.cpp
  src/control/params.cpp
  src/control/play_move.cpp
  src/control/saved_game.cpp
  src/control/settings.cpp
  src/control/setboard.cpp
  src/control/start_up.cpp
  src/control/test_suite.cpp
  src/control/xboard.cpp
  src/control/xboard_args.cpp
)
