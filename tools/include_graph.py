#!/usr/bin/env python3
"""Checks the include graph of the program's sources.

A module is a header with its source file (ui/platform/form.h and form.cpp).
The checks: the widget layer (ui/platform) includes nothing of the window or its
features; the Qt-free libraries include nothing of ui/; no two modules include
each other, directly or through others. Prints every fault and exits 1 on any.
Usage: include_graph.py [ROOT]   (ROOT: the checkout, by default this file's parent's parent)
"""
import os
import re
import sys

QT_FREE = ("limits", "core", "balance", "run_record", "roster_io", "safe_files", "digest", "labels", "deferred_libraries",
           "pdf_writer")
PLATFORM = "ui/platform"
# What the widget layer may reach besides itself.
PLATFORM_MAY_USE = ("limits", "safe_files")
SOURCES = QT_FREE + ("ui",)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def module_of(path):
    return os.path.splitext(path)[0]


def read_graph(root):
    graph = {}
    for top in SOURCES:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                with open(os.path.join(root, path), encoding="utf-8") as source:
                    included = INCLUDE.findall(source.read())
                edges = graph.setdefault(module_of(path), set())
                for target in included:
                    if os.path.exists(os.path.join(root, target)) and module_of(target) != module_of(path):
                        edges.add(module_of(target))
    return graph


def layer_faults(graph):
    faults = []
    for module, targets in sorted(graph.items()):
        for target in sorted(targets):
            if module.startswith(PLATFORM + "/"):
                if not (target.startswith(PLATFORM + "/") or target.split("/")[0] in PLATFORM_MAY_USE):
                    faults.append(f"the widget layer reaches up: {module} includes {target}")
            elif module.split("/")[0] in QT_FREE and target.startswith("ui/"):
                faults.append(f"a Qt-free library includes the window: {module} includes {target}")
    return faults


def circles(graph):
    """Strongly connected components of more than one module (Tarjan's algorithm)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for target in graph.get(node, ()):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    graph = read_graph(root)
    faults = layer_faults(graph)
    faults += ["modules that include each other: " + " ↔ ".join(c) for c in circles(graph)]
    for fault in faults:
        print(fault)
    if not faults:
        print(f"include graph: {len(graph)} modules, layers kept, no circle")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
