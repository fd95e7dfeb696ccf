list(APPEND CORE_SOURCES
  src/search/tree.cpp
  src/search/tb_probe.cpp
  src/search/hash_tables.cpp
  src/search/clock.cpp
  src/search/search_time.cpp
  src/search/qsearch.cpp
  src/search/pvs.cpp
  src/search/search_driver.cpp
  src/search/thinking.cpp
)
list(APPEND LEARNING_SOURCES
  src/search/search_learn.cpp
)
