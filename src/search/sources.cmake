target_sources(corvane_core PRIVATE
  src/search/tree.cpp
  src/search/tb_probe.cpp
  src/search/hash_tables.cpp
)
