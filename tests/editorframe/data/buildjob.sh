#!/bin/sh
# One job of a build: writes its process id to the file named by $1 and runs on.
echo $$ >> "$1"
exec sleep 600
