#!/usr/bin/env bash
# Packs the report templates into the archive the program ships and unpacks
# into its Reports folder on first start.
#   tools/make-reports-zip.sh [templates folder] [archive]
# Defaults: resources/reports and resources/Reports.zip of this repository.
# The archive holds the marker file (whose absence makes the program unpack
# it), README.txt, README.md and every *.fr3, with fixed dates and in name order, so the
# same templates always give the same bytes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
src="${1:-$root/resources/reports}"
out="${2:-$root/resources/Reports.zip}"
python3 - "$src" "$out" <<'PY'
import os, sys, zipfile
src, out = sys.argv[1], sys.argv[2]
marker = "Счёт.frf"
names = [marker, "README.txt", "README.md"] + sorted(n for n in os.listdir(src) if n.lower().endswith(".fr3"))
for name in names[:3]:
    if not os.path.isfile(os.path.join(src, name)):
        sys.exit("make-reports-zip: missing " + os.path.join(src, name))
os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
tmp = out + ".tmp"
with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as archive:
    for name in names:
        info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
        info.external_attr = 0o644 << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(src, name), "rb") as f:
            archive.writestr(info, f.read())
os.replace(tmp, out)
PY
