#!/usr/bin/env bash
# Runs a command (the tests, the demo) and fails when it left anything in
# /tmp: /tmp is listed before and after, and what is new is named. As root,
# the command gets a /tmp of its own (a private mount namespace with an empty
# tmpfs), so that other work on the machine neither adds entries nor hides
# them; otherwise the machine's /tmp is listed.
#
#   scripts/tmp-check.sh COMMAND [ARGUMENT...]
set -euo pipefail
if [ "${KORVA_TMP_CHECKED:-}" != 1 ] && [ "$(id -u)" -eq 0 ] &&
   unshare --mount --propagation private /bin/sh -c \
     'mount -t tmpfs -o mode=1777 korva-tmp /tmp' 2>/dev/null; then
  export KORVA_TMP_CHECKED=1
  exec unshare --mount --propagation private /bin/bash -c \
    'mount -t tmpfs -o mode=1777 korva-tmp /tmp && exec "$0" "$@"' "$0" "$@"
fi
export KORVA_TMP_CHECKED=1
before=$(ls -A /tmp | sort)
status=0
"$@" || status=$?
after=$(ls -A /tmp | sort)
left=$(comm -13 <(printf '%s\n' "$before") <(printf '%s\n' "$after") | sed '/^$/d')
if [ -n "$left" ]; then
  echo "$* left behind in /tmp:" >&2
  while IFS= read -r name; do echo "  /tmp/$name" >&2; done <<<"$left"
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
