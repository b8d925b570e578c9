#!/usr/bin/python3
"""The include map of the tree: the game's floors, the platform's rooms, loops between modules
and arrows against the floors and rooms.

    tools/include_graph.py [TOP]

A module is a source file and its header (display/text.h and display/text.cpp are one). The
script reads every #include line of the C++ sources under TOP (default: the repository), draws
an arrow from the including module to the included one, and prints

- the floors and rooms, from the bottom up, with their modules;
- every loop: a group of modules that reach each other through their includes, with one
  path round it;
- every arrow against the floors and rooms: a part includes only itself and the parts its
  row below names. Tests, tools, benchmarks and fuzz targets may include anything.
- every file outside the window that includes SDL, and outside the page that includes
  emscripten.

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
SYSTEM_INCLUDES = {"SDL": re.compile(r'^\s*#\s*include\s+[<"]SDL'),
                   "emscripten": re.compile(r'^\s*#\s*include\s+[<"]emscripten')}

MACHINE = "platform/machine/"
RUN = "platform/run/"
REALTIME = "platform/realtime/"
WINDOW = "platform/window/"
WEB = "platform/web/"
# The platform's rooms from the bottom up, each with the rooms it may include.
ROOMS = [
    (MACHINE, [], "the emulated PC"),
    (RUN, [MACHINE], "one run of the program"),
    (REALTIME, [RUN, MACHINE], "what the window and the page share"),
    (WINDOW, [REALTIME, RUN, MACHINE], "the SDL2 window"),
    (WEB, [REALTIME, RUN, MACHINE], "the browser page"),
]
# The game's floors from the bottom up: each includes its own floor, the floors below it and,
# of the platform, the rooms named. The program's entry is a floor of its own, the only part of
# the game that starts the run and picks the backend.
FLOORS = [
    (["base/"], [MACHINE], "the state of play and the click"),
    (["display/", "files/"], [MACHINE], "drawing, the data files, the settings and the table"),
    (["screens/"], [MACHINE], "the pop-up box, title, options, help and top ten"),
    (["game/"], [MACHINE], "the rules and the flow of the game"),
    (["game/main"], [MACHINE, RUN, WEB], "the program's entry"),
]
# Only these rooms include these libraries.
SYSTEM_INCLUDE_ROOMS = {"SDL": WINDOW, "emscripten": WEB}


def part_may_include():
    """Each part and the parts it may include besides itself."""
    may = {room: set(below) for room, below, _ in ROOMS}
    lower = []
    for parts, rooms, _ in FLOORS:
        lower = lower + parts
        for part in parts:
            may[part] = set(lower) | set(rooms)
    return may


PART_MAY_INCLUDE = part_may_include()


def module_of(path):
    return os.path.splitext(path)[0]


def part_of(path):
    """The floor or room a file belongs to (the longest that holds it), or None."""
    holding = [part for part in PART_MAY_INCLUDE
               if module_of(path) == part or (part.endswith("/") and path.startswith(part))]
    return max(holding, key=len, default=None)


def walk_sources(top):
    """Every C++ source under the source folders, relative to top."""
    for source_dir in SOURCE_DIRS:
        for root, _, files in os.walk(os.path.join(top, source_dir)):
            for name in sorted(files):
                if name.endswith(EXTENSIONS):
                    yield os.path.relpath(os.path.join(root, name), top)


def read_arrows(top):
    """(including file, included file) pairs, paths relative to top."""
    arrows = []
    for path in walk_sources(top):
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


def system_includes(top, path):
    """The libraries of SYSTEM_INCLUDES the file includes."""
    with open(os.path.join(top, path), encoding="utf-8", errors="replace") as f:
        lines = f.readlines()
    return [name for name, pattern in SYSTEM_INCLUDES.items()
            if any(pattern.match(line) for line in lines)]


def forbidden(source, target):
    """Why an arrow goes against the floors and rooms, or None."""
    source_part = part_of(source)
    target_part = part_of(target)
    if not source_part or not target_part or source_part == target_part:
        return None
    if target_part in PART_MAY_INCLUDE[source_part]:
        return None
    return f"{source_part.rstrip('/')} includes {target_part.rstrip('/')}"


def system_includes_against(top):
    """(file, why) for each file of a floor or room that includes another room's library."""
    against = []
    for path in walk_sources(top):
        part = part_of(path)
        if not part:
            continue
        for name in system_includes(top, path):
            if part != SYSTEM_INCLUDE_ROOMS[name]:
                against.append((path, f"{name} outside {SYSTEM_INCLUDE_ROOMS[name].rstrip('/')}"))
    return against


def print_parts(graph):
    counts = defaultdict(int)
    for module in graph:
        counts[part_of(module)] += 1

    def modules(count):
        return f"{count:3} module{'' if count == 1 else 's'}"

    print("the game's floors, from the bottom up:")
    for number, (parts, _, what) in enumerate(FLOORS, 1):
        count = sum(counts[part] for part in parts)
        print(f"  {number}  {' '.join(parts):<18} {modules(count):<11}  {what}")
    print("the platform's rooms, from the bottom up:")
    for room, _, what in ROOMS:
        print(f"     {room:<18} {modules(counts[room]):<11}  {what}")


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
    print_parts(graph)
    against = sorted({(s, t, forbidden(s, t)) for s, t in arrows if forbidden(s, t)})
    print(f"arrows against the floors and rooms: {len(against)}")
    for source, target, why in against:
        print(f"  {source} -> {target}  ({why})")
    libraries = system_includes_against(top)
    print(f"libraries included outside their rooms: {len(libraries)}")
    for path, why in libraries:
        print(f"  {path}  ({why})")


if __name__ == "__main__":
    main()
