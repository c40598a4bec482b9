# Writes OUT: one number that changes whenever any generated picture or sound
# does, so a journal written by another build's art is known for what it is.
file(GLOB files ${DIR}/*.bmp ${DIR}/*.wav ${DIR}/*.ico)
list(SORT files)
set(all "")
foreach(f ${files})
  file(SHA256 ${f} h)
  get_filename_component(n ${f} NAME)
  string(APPEND all "${n}:${h};")
endforeach()
string(SHA256 sum "${all}")
string(SUBSTRING ${sum} 0 16 head)
file(WRITE ${OUT}.tmp "extern \"C\" const unsigned long long tw_resource_fingerprint = 0x${head}ull;\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
