#!/usr/bin/env python3
"""Checks that the core library's layers, and the window's rooms, include
only layers below them.

The core's order, lowest first, is text, files, json, net, intake, analysis,
store, topics, reports, run. Each folder of core/src and of
core/include/tessholm may include its own layer's headers and those of the
layers listed before it; records.h is shared by all.

The window's folders under app/gui, lowest first: platform (the desktop:
single instance, browser and mail, tray), parts (widget parts, style, Qt
text), settings (what the window writes to config.json and its widgets),
topics (the topic table, detail and link panes, read marks), runs (workers,
result queue, schedule, progress, failures), window (AlertApp and the
window's frame). Each may include headers of its own folder and of those
before it.

Prints every include that points up or sideways and exits 1 when there is one.

Usage: scripts/check_layers.py [source folder]
"""
import pathlib
import re
import sys

LAYERS = ["text", "files", "json", "net", "intake", "analysis", "store", "topics", "reports", "run"]
RANK = {layer: rank for rank, layer in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"tessholm/([a-z_]+)/', re.M)

GUI_ROOMS = ["platform", "parts", "settings", "topics", "runs", "window"]
GUI_RANK = {room: rank for rank, room in enumerate(GUI_ROOMS)}
GUI_INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[a-z_]+\.h"', re.M)


def layer_of(path, core):
    parts = path.relative_to(core).parts
    if parts[0] == "src":
        return parts[1]
    if parts[0] == "include" and len(parts) > 3:
        return parts[2]
    return None


def gui_faults(source):
    gui = source / "app" / "gui"
    faults = []
    for path in sorted(gui.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        room = path.relative_to(gui).parts[0]
        if room not in GUI_RANK:
            faults.append(f"{path.relative_to(source)}: liegt in keinem Raum des Fensters ({', '.join(GUI_ROOMS)})")
            continue
        for used in GUI_INCLUDE.findall(path.read_text(encoding="utf-8")):
            if used not in GUI_RANK:
                continue
            if GUI_RANK[used] > GUI_RANK[room]:
                faults.append(f"{path.relative_to(source)}: {room}/ bindet {used}/ ein (Abhängigkeit zeigt nach oben)")
    return faults


def main():
    source = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    core = source / "core"
    faults = gui_faults(source)
    for path in sorted(core.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        layer = layer_of(path, core)
        if layer not in RANK:
            continue
        for used in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if used not in RANK:
                faults.append(f"{path.relative_to(source)}: bindet {used}/ ein, das nicht zu core gehört")
            elif used != layer and RANK[used] >= RANK[layer]:
                faults.append(f"{path.relative_to(source)}: {layer}/ bindet {used}/ ein (Abhängigkeit zeigt nach oben)")
    for fault in faults:
        print(fault)
    if not faults:
        print("Schichten geprüft: alle Abhängigkeiten zeigen nach unten")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
