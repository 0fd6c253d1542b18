#!/usr/bin/env bash
# Checks that each given module or program exports only the plug-in entry points and no
# GNU unique ('u') symbols, which would make the dynamic linker share them across modules.
set -u
allowed='^(get_classdesc_count|get_classdesc|get_api_version|get_dll_name|_Z19get_classdesc_countv|_Z13get_classdesci|_Z15get_api_versionv|_Z12get_dll_namev)$'
status=0
for file in "$@"; do
  # Symbols the toolchain always defines in an executable or shared object.
  bad=$(nm -D --defined-only "$file" | awk '{print $2, $3}' |
        grep -vE '^[A-Za-z] (_init|_fini|_edata|_end|__bss_start|_IO_stdin_used|__data_start|data_start|_start)$' |
        while read -r type name; do
          if [ "$type" = u ]; then echo "unique: $name"; continue; fi
          # The sanitizer runtime of a sanitizer build exports its own hooks.
          [[ "$name" =~ ^__(asan|ubsan|lsan|sanitizer)_ ]] && continue
          [[ "$name" =~ $allowed ]] || echo "exported: $name"
        done)
  if [ -n "$bad" ]; then
    echo "$file:"; echo "$bad"; status=1
  fi
done
[ $status = 0 ] && echo "exports ok: $*"
exit $status
