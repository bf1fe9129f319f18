# Writes a C++ source that holds the bytes of INPUT as a constant array.
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=SkinLibraryImage -DHEADER=path/of/header.h -P embed_bytes.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Break the one long line every 32 bytes.
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} at build time; do not edit.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace varnock {\n\n"
  "alignas(16) const std::uint8_t ${NAME}[] = {\n${bytes}\n};\n"
  "const std::size_t ${NAME}Size = ${size};\n\n"
  "}  // namespace varnock\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
