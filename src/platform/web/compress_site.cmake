# Writes NAME.gz and NAME.br beside each of the site's files, for servers that send a file
# compressed as it lies (scripts/web does). Usage: cmake -DSITE=DIR -DFILES=NAME,NAME,... -P
# compress_site.cmake
string(REPLACE "," ";" FILES "${FILES}")
foreach(name IN LISTS FILES)
  execute_process(COMMAND gzip -9 -n -k -f ${SITE}/${name} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND brotli -q 11 -k -f ${SITE}/${name} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
