# SPDX-License-Identifier: GPL-3.0-or-later
# Every third-party package comes from Debian (scripts/setup installs them); nothing is vendored.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets DBus Network Concurrent Test)
find_package(Boost 1.81 REQUIRED COMPONENTS json url)
find_package(OpenSSL 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(simdjson 3 REQUIRED)
find_package(QCoro6 REQUIRED COMPONENTS Core)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
if(NOT TARNWICK_FUZZ)
  find_package(GTest REQUIRED)
  if(TARNWICK_BENCH)
    find_package(benchmark REQUIRED)
  endif()
endif()
# Boost.JSON and Boost.URL are used as compiled libraries, never header-only.
add_compile_definitions(BOOST_JSON_NO_LIB BOOST_URL_NO_LIB)
