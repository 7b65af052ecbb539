# shellcheck shell=bash
# Sourced by tools/setup.sh and tools/web/build.sh.

# bf_unreachable LOG: prints the hosts apt (or npm) could not reach according to LOG, space separated,
# nothing when the failure in LOG was not a network one. Lets a first run without network end with
# one clear line instead of apt's whole report.
bf_unreachable() {
  grep -E "(Temporary failure resolving|Could not resolve|Could not connect|Cannot initiate the connection|Unable to connect|Connection timed out|Connection failed|Network is unreachable|No route to host|ENOTFOUND|EAI_AGAIN|ETIMEDOUT|ECONNREFUSED|ENETUNREACH)" "$1" 2>/dev/null |
    grep -oE "https?://[^/ ]+|'[A-Za-z0-9.-]+\.[A-Za-z]+'|registry\.npmjs\.org" | tr -d "'" | sed 's#^https\?://##' | sort -u |
    tr '\n' ' ' | sed 's/ $//' || true
}
