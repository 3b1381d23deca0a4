#!/bin/sh
# link_program_set.sh PROGRAM SET: makes SET a copy of the program folder
# PROGRAM whose large files (the program, fonts, collections) are hard links
# to PROGRAM's, and whose small files, which the program may write, are
# copies of their own.
set -e
rm -rf "$2"
cp -al "$1" "$2"
find "$2" -type f -size -1024k | while IFS= read -r f; do
  cp "$f" "$f.copy"
  mv -f "$f.copy" "$f"
done
