#!/usr/bin/env python3
"""scripts/check_layers on small trees of its own: the repository's table (docs/layers.txt)
over a handful of files, each case with one include that is or is not an arrow of it."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
CHECKER = ROOT / "scripts" / "check_layers"

# Files every tree has: a header of each layer that the cases include.
BASE_FILES = {
    "src/platform/core/Log.h": "#pragma once\n",
    "src/platform/scene/SceneLoader.h": '#pragma once\n#include "platform/core/Log.h"\n',
    "src/platform/render/Renderers.h": '#pragma once\n#include "platform/core/Log.h"\n',
    "src/platform/gl/SceneRenderer.h": '#pragma once\n#include "platform/render/Renderers.h"\n',
    "src/platform/gl/GameWindow.h": '#pragma once\n#include "platform/gl/SceneRenderer.h"\n',
    "app/Host.h": '#pragma once\n#include "platform/scene/SceneLoader.h"\n',
}


def run_checker(files, table=None):
    with tempfile.TemporaryDirectory() as tmp:
        root = Path(tmp)
        for name, text in {**BASE_FILES, **files}.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        (root / "docs").mkdir()
        (root / "docs" / "layers.txt").write_text(table or (ROOT / "docs" / "layers.txt").read_text())
        done = subprocess.run([sys.executable, str(CHECKER), "--root", str(root)], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


class CheckLayersTest(unittest.TestCase):
    def test_includes_against_the_table(self):
        cases = [
            # (what, files, passes, what the report says)
            ("gameplay uses the scene-side renderers",
             {"src/gameplay/level1.cpp": '#include "platform/render/Renderers.h"\n'}, True, "follows"),
            ("gameplay includes the GL renderer",
             {"src/gameplay/level1.cpp": '#include "platform/core/Log.h"\n#include "platform/gl/SceneRenderer.h"\n'},
             False, 'src/gameplay/level1.cpp:2: layer gameplay may not include "platform/gl/SceneRenderer.h" (layer gl)'),
            ("core includes a facility",
             {"src/platform/core/World.h": '#pragma once\n#include "platform/scene/SceneLoader.h"\n'},
             False, 'src/platform/core/World.h:2: layer core may not include "platform/scene/SceneLoader.h" (layer scene)'),
            ("the minimap reads the level's renderers",
             {"src/platform/minimap/MinimapPicture.cpp": '#include "platform/render/Renderers.h"\n'}, True, "follows"),
            ("the minimap includes the GL side, which draws it",
             {"src/platform/minimap/MinimapPicture.cpp": '#include "platform/gl/SceneRenderer.h"\n'},
             False, 'src/platform/minimap/MinimapPicture.cpp:1: layer minimap may not include "platform/gl/SceneRenderer.h" (layer gl)'),
            ("the headless host includes the window",
             {"app/Host.cpp": '#include "Host.h"\n#include "platform/gl/GameWindow.h"\n'},
             False, 'app/Host.cpp:2: layer host may not include "platform/gl/GameWindow.h" (layer gl)'),
            ("the executable opens the window",
             {"app/GameRun.cpp": '#include "Host.h"\n#include "platform/gl/GameWindow.h"\n'}, True, "follows"),
            ("an include that names no file",
             {"src/gameplay/level1.cpp": '#include "platform/render/Renderer.h"\n'},
             False, 'src/gameplay/level1.cpp:1: includes "platform/render/Renderer.h", which is no file of the tree'),
            ("a file in no layer",
             {"src/elsewhere/thing.cpp": '#include "platform/core/Log.h"\n'},
             False, "src/elsewhere/thing.cpp: is in no layer of the table"),
        ]
        for what, files, passes, says in cases:
            with self.subTest(what):
                status, report = run_checker(files)
                self.assertEqual(status == 0, passes, report)
                self.assertIn(says, report)

    def test_a_table_with_a_circle_or_an_unknown_layer_is_refused(self):
        cases = [
            ("a circle", "a src/a -> b\nb src/b -> a\n", "the arrows make a circle: a -> b -> a"),
            ("an unknown layer", "a src/a -> nowhere\n", "layer a uses nowhere, which is not a layer"),
            ("a line without arrow", "a src/a b\n", "not a layer line"),
        ]
        for what, table, says in cases:
            with self.subTest(what):
                status, report = run_checker({"src/a/x.h": "#pragma once\n"}, table)
                self.assertEqual(status, 1, report)
                self.assertIn(says, report)

    def test_a_file_named_in_the_table_belongs_to_its_own_layer_not_its_folder(self):
        # The executable's files live in app/ but are a layer of their own, which may open the window and the host not.
        files = {"app/GameRun.cpp": '#include "platform/gl/GameWindow.h"\n'}
        status, report = run_checker(files)
        self.assertEqual(status, 0, report)
        status, report = run_checker({**files, "app/Host.cpp": '#include "platform/gl/GameWindow.h"\n'})
        self.assertEqual(status, 1, report)
        self.assertIn('layer host may not include "platform/gl/GameWindow.h" (layer gl)', report)

if __name__ == "__main__":
    unittest.main()
