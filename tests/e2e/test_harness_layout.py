"""How the harness's modules depend on each other, and how the runners reach it: every
import among the harness's modules, function-level ones included, goes one way (no module
imports one that imports it back), and the demo, benchmark and screenshot runners import
the harness as the package it is instead of editing the module path."""
import ast
import unittest
from pathlib import Path

E2E = Path(__file__).resolve().parent
REPO = E2E.parents[1]


def harness_imports():
    """{module: {harness modules it imports}} over every import statement in the file."""
    modules = {p.stem for p in (E2E / "harness").glob("*.py")} - {"__init__"}
    graph = {}
    for name in modules:
        tree = ast.parse((E2E / "harness" / (name + ".py")).read_text())
        used = set()
        for node in ast.walk(tree):
            if isinstance(node, ast.ImportFrom):
                base = node.module or ""
                if node.level == 1 and base in modules:
                    used.add(base)
                elif node.level == 1 and not base:
                    used |= {a.name for a in node.names if a.name in modules}
                elif node.level == 0 and base.startswith("harness."):
                    used.add(base.split(".", 1)[1])
            elif isinstance(node, ast.Import):
                used |= {a.name.split(".", 1)[1] for a in node.names if a.name.startswith("harness.")}
        graph[name] = used & modules
    return graph


def find_cycle(graph):
    """One cycle as a list of modules, or None."""
    state = {}

    def visit(node, path):
        state[node] = "open"
        for nxt in sorted(graph[node]):
            if state.get(nxt) == "open":
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, path + [nxt])
                if found:
                    return found
        state[node] = "done"
        return None

    for start in sorted(graph):
        if start not in state:
            found = visit(start, [start])
            if found:
                return found
    return None


class HarnessLayoutTest(unittest.TestCase):
    def test_cycle_finder_sees_a_cycle_hidden_at_any_depth(self):
        self.assertEqual(find_cycle({"a": {"b"}, "b": {"c"}, "c": {"a"}}), ["a", "b", "c", "a"])
        self.assertIsNone(find_cycle({"a": {"b", "c"}, "b": {"c"}, "c": set()}))

    def test_harness_modules_import_each_other_one_way_only(self):
        graph = harness_imports()
        self.assertIn("core", graph)
        self.assertIsNone(find_cycle(graph), graph)

    def test_runners_import_the_harness_without_editing_the_module_path(self):
        for path in sorted(list((REPO / "scripts").glob("*.py")) + list((REPO / "bench").glob("*.py"))):
            with self.subTest(path=path.name):
                self.assertNotIn("sys.path", path.read_text())

    def test_no_product_folder_reaches_into_the_tests(self):
        # The simulated driver's command line is a runner (scripts/modemsim_ctl.py), not a
        # script in modemsim/ that puts tests/e2e on its own module path.
        products = ["common", "framework", "orvanta", "lumbrix", "modemsim", "tools", "samples"]
        scripts = [p for folder in products for p in sorted((REPO / folder).rglob("*.py"))]
        for path in scripts:
            with self.subTest(path=str(path.relative_to(REPO))):
                text = path.read_text()
                self.assertNotIn("sys.path", text)
                self.assertNotIn("tests/e2e", text)
        self.assertTrue((REPO / "scripts" / "modemsim_ctl.py").exists())


if __name__ == "__main__":
    unittest.main()
