#!/usr/bin/env python3
"""The include map of the tree: loops between modules, and arrows against the rooms.

    tools/include_graph.py [TOP]

A module is a source file and its header (display/text.h and display/text.cpp are one). The
script reads every #include "..." line of the C++ sources under TOP (default: the repository),
draws an arrow from the including module to the included one, and prints

- every loop: a group of modules that reach each other through their includes, with one
  path round it;
- every arrow the rooms forbid: the platform never includes the game; inside the platform
  the arrows go window -> run -> machine (the web backend, the window's sibling, may share the
  window's files that do not include SDL); the game (game/, display/, files/, screens/)
  reaches the platform only through the machine, except its entry point, which starts the run
  and picks the backend.

It is a map for the next developer, not a gate: the exit code is 0 either way.
"""
import os
import re
import sys
from collections import defaultdict

SOURCE_DIRS = ["base", "display", "files", "screens", "game", "platform", "tools", "tests", "bench",
               "fuzz"]
EXTENSIONS = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SDL_INCLUDE = re.compile(r'^\s*#\s*include\s+[<"]SDL')
GAME_DIRS = ("base/", "display/", "files/", "screens/", "game/")
GAME_ENTRY = "game/main"
ROOMS = ["platform/machine/", "platform/run/", "platform/window/", "platform/web/"]
# For each room, the rooms it may include (besides itself).
ROOM_MAY_INCLUDE = {
    "platform/machine/": [],
    "platform/run/": ["platform/machine/"],
    "platform/window/": ["platform/run/", "platform/machine/"],
    "platform/web/": ["platform/run/", "platform/machine/"],
}


def module_of(path):
    return os.path.splitext(path)[0]


def room_of(path):
    for room in ROOMS:
        if path.startswith(room):
            return room
    return None


def read_arrows(top):
    """(including file, included file) pairs, paths relative to top."""
    arrows = []
    for source_dir in SOURCE_DIRS:
        for root, _, files in os.walk(os.path.join(top, source_dir)):
            for name in sorted(files):
                if not name.endswith(EXTENSIONS):
                    continue
                path = os.path.relpath(os.path.join(root, name), top)
                folder = os.path.dirname(path)
                with open(os.path.join(top, path), encoding="utf-8", errors="replace") as f:
                    for line in f:
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        # Paths are written from the top; tests also include from tests/.
                        for candidate in (target, os.path.join(folder, target),
                                          os.path.join("tests", target)):
                            if os.path.isfile(os.path.join(top, candidate)):
                                arrows.append((path, os.path.normpath(candidate)))
                                break
    return arrows


def strongly_connected(graph):
    """Tarjan's algorithm, iterative; returns the groups of more than one module."""
    index = {}
    low = {}
    on_stack = set()
    stack = []
    groups = []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))
    return sorted(groups)


def path_round(graph, group):
    """A shortest way from the group's first module back to itself, inside the group."""
    members = set(group)
    start = group[0]
    previous = {start: None}
    frontier = [start]
    while frontier:
        following = []
        for node in frontier:
            for child in sorted(graph[node]):
                if child not in members:
                    continue
                if child == start:
                    way = [node]
                    while previous[way[-1]] is not None:
                        way.append(previous[way[-1]])
                    return list(reversed(way)) + [start]
                if child not in previous:
                    previous[child] = node
                    following.append(child)
        frontier = following
    return group


def includes_sdl(top, path):
    with open(os.path.join(top, path), encoding="utf-8", errors="replace") as f:
        return any(SDL_INCLUDE.match(line) for line in f)


def forbidden(top, source, target):
    """Why an arrow breaks the rooms, or None."""
    source_room = room_of(source)
    target_room = room_of(target)
    if source.startswith("platform/") and target.startswith(GAME_DIRS):
        return "the platform includes the game"
    if source_room and target_room and source_room != target_room:
        shared = (source_room == "platform/web/" and target_room == "platform/window/"
                  and not includes_sdl(top, target))
        if target_room not in ROOM_MAY_INCLUDE[source_room] and not shared:
            return f"{source_room[:-1]} includes {target_room[:-1]}"
    if source.startswith(GAME_DIRS) and target_room and target_room != "platform/machine/":
        if module_of(source) != GAME_ENTRY or target_room == "platform/window/":
            return f"the game includes {target_room[:-1]}"
    return None


def main():
    top = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    arrows = read_arrows(top)
    graph = defaultdict(set)
    for source, target in arrows:
        a, b = module_of(source), module_of(target)
        graph[a]
        graph[b]
        if a != b:
            graph[a].add(b)
    groups = strongly_connected(graph)
    print(f"{len(graph)} modules, {sum(len(v) for v in graph.values())} arrows between them")
    print(f"loops between modules: {len(groups)}")
    for group in groups:
        print(f"  {len(group)} modules: {' '.join(group)}")
        print(f"    for example {' -> '.join(path_round(graph, group))}")
    against = sorted({(s, t, forbidden(top, s, t)) for s, t in arrows if forbidden(top, s, t)})
    print(f"arrows against the rooms: {len(against)}")
    for source, target, why in against:
        print(f"  {source} -> {target}  ({why})")


if __name__ == "__main__":
    main()
