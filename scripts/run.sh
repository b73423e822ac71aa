#!/usr/bin/env bash
# Sets up the machine, builds the system and runs it: the plastic film simulator, run
# headless by the engine server for a fixed length of material, stores its report files
# and defect images in a folder, then says where they are.
#
#   bash scripts/run.sh [--reports DIR] [--length METRES] [--real-time] [-- SERVER ARGUMENTS]
#   bash scripts/run.sh --client [-- CLIENT ARGUMENTS]
#
#   --reports DIR     folder of the report files and defect images (default: build/reports)
#   --length METRES   material to inspect (default: 500)
#   --real-time       run the line at its real speed (0.8 m/s) instead of as fast as
#                     the inspection takes the frames
#   --client          instead, start the client program with the plastic film simulator
#                     in its own process (on a virtual display when there is none)
# Arguments after "--" go to the engine server (build/bin/qualonserver --help) or, with
# --client, to the client program (build/bin/qualonclient --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

reports="$root/build/reports"
length=500
mode=AsFastAsPossible
extra=()
client=false
while [ $# -gt 0 ]; do
  case "$1" in
    --reports) reports=$2; shift 2 ;;
    --length) length=$2; shift 2 ;;
    --real-time) mode=RealTime; shift ;;
    --client) client=true; shift ;;
    --) shift; extra=("$@"); break ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "Unknown argument: $1 (see --help)" >&2; exit 2 ;;
  esac
done
case "$reports" in /*) ;; *) reports="$root/$reports" ;; esac

bash scripts/setup.sh
mkdir -p build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >build.configure.log 2>&1 || { cat build.configure.log; exit 1; }

if $client; then
  cmake --build build -j"$(nproc)" --target qualonclient
  command=(build/bin/qualonclient --config apps/qualonclient/configs/simulator.ini ${extra[@]+"${extra[@]}"})
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: the client runs on a virtual one (xvfb-run); stop it with Ctrl+C."
    exec xvfb-run -a -s "-screen 0 1280x800x24" "${command[@]}"
  fi
  exec "${command[@]}"
fi

cmake --build build -j"$(nproc)" --target qualonserver

# The engine server has no display; the defect images are written without one.
export QT_QPA_PLATFORM=offscreen
build/bin/qualonserver --quiet --length "$length" \
  --set "imageSource.driver.simulationMode=$mode" \
  --set "databaseUri=file://$reports/" \
  ${extra[@]+"${extra[@]}"} \
  TarnPlasticDemoEngine
