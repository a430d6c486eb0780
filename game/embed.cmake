# Turns a file into a C++ source holding its bytes, zero-terminated.
#   cmake -DIN=file -DOUT=source.cpp -DNAME=symbol -P embed.cmake
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
set(row "")
foreach(i RANGE 1 16)
  string(APPEND row "0x..,")
endforeach()
string(REGEX REPLACE "(${row})" "\\1\n  " bytes "${bytes}")
file(WRITE "${OUT}.tmp"
  "// Generated from ${IN}; do not edit.\n"
  "#include <cstddef>\n\n"
  "namespace game {\n\n"
  "extern const unsigned char ${NAME}[] = {\n  ${bytes}0};\n"
  "extern const std::size_t ${NAME}size = ${size};\n\n"
  "}  // namespace game\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
