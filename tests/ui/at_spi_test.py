#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real window on the sample workspace, as a screen reader or voice control reaches it: through the
AT-SPI bus. It starts everything it needs in a private home: a virtual display (on a number the X
server picks itself), a D-Bus session whose activation starts the AT-SPI bus and registry, and the
program; parallel runs share nothing. Every wait polls with a time limit.

With --dump the abridged tree of the inbox, duplicates and activity sections is printed as well."""

import fcntl
import os
import re
import subprocess
import sys
import tempfile
import time

# Imported once the private session bus is running: the client library connects on import.
pyatspi = None

TIMEOUT = 30.0
TITLES = {"Inbox": "Download inbox", "Duplicates": "Duplicates", "Installers": "Installers", "Rules": "Rules",
          "Activity": "Activity"}
SIZE = re.compile(r"\d+(\.\d+)? (bytes|kB|MB|GB)")


class Failure(Exception):
    pass


def wait_for(what, probe, timeout=TIMEOUT):
    """Polls probe() until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        try:
            value = probe()
            if value:
                return value
        except Failure:
            raise
        except Exception as error:  # the tree changes under us while the window updates
            last_error = error
        time.sleep(0.05)
    raise Failure(f"timed out waiting for {what}" + (f" (last error: {last_error})" if last_error else ""))


def check(condition, message):
    if not condition:
        raise Failure(message)


def role(node):
    return node.getRoleName()


def states(node):
    return node.getState()


def showing(node):
    return states(node).contains(pyatspi.STATE_SHOWING)


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def walk(node, only_showing=True):
    """Depth first; skips what is not on screen unless told otherwise."""
    for child in children(node):
        if child is None:
            continue
        if only_showing and not showing(child):
            continue
        yield child
        yield from walk(child, only_showing)


def find_all(root, wanted_role=None, name=None, only_showing=True):
    return [n for n in walk(root, only_showing)
            if (wanted_role is None or role(n) == wanted_role) and (name is None or n.name == name)]


def find_one(root, wanted_role, name):
    found = find_all(root, wanted_role, name)
    return found[0] if len(found) == 1 else None


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check("Press" in names, f"{role(node)} '{node.name}' offers no press action, only {names}")
    action.doAction(names.index("Press"))


def select(row):
    """A list item's own action selects it (Qt names it Toggle)."""
    action = row.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check("Toggle" in names, f"list item '{row.name}' cannot be selected: {names}")
    action.doAction(names.index("Toggle"))


def dump(node, depth=0, out=None, limit=12):
    out = [] if out is None else out
    state = states(node)
    marks = [m for m, s in (("focusable", pyatspi.STATE_FOCUSABLE), ("checked", pyatspi.STATE_CHECKED),
                            ("disabled", None)) if s is not None and state.contains(s)]
    if role(node) in ("push button", "radio button") and not state.contains(pyatspi.STATE_SENSITIVE):
        marks.append("disabled")
    description = f" — {node.description}" if node.description else ""
    try:
        action = node.queryAction()
        actions = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        actions = []
    line = "  " * depth + f"[{role(node)}] {node.name!r}{description}"
    if marks:
        line += " (" + ", ".join(marks) + ")"
    if actions:
        line += " actions=" + ",".join(actions)
    out.append(line)
    shown = [c for c in children(node) if c is not None and showing(c)]
    for child in shown[:limit]:
        dump(child, depth + 1, out, limit)
    if len(shown) > limit:
        out.append("  " * (depth + 1) + f"… {len(shown) - limit} more")
    return out


def start_reporting(what, command, env=None):
    """Starts a server that writes one line (where to reach it) to a pipe once it is ready."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen([part.replace("{fd}", str(write_end)) for part in command], env=env,
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    line = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not line.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                raise Failure(f"{what} did not start")
            line += chunk
    return server, line.decode().strip()


def private_environment(home):
    env = dict(os.environ)
    env.update({
        "HOME": home,
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_STATE_HOME": os.path.join(home, "state"),
        "XDG_RUNTIME_DIR": os.path.join(home, "runtime"),
    })
    for sub in ("data", "config", "cache", "state", "runtime"):
        os.makedirs(os.path.join(home, sub), mode=0o700, exist_ok=True)
    return env


class Session:
    def __init__(self, program, home):
        self.sample = os.path.join(home, "data", "Tarnwick", "Sample inbox")
        env = dict(os.environ)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "LC_ALL": "C.UTF-8",
            "ASAN_OPTIONS": "detect_leaks=0",
        })
        self.process = subprocess.Popen([program], env=env)
        self.app = wait_for("the application on the accessibility bus", self.find_app)
        self.window = wait_for("the main window", lambda: find_one(self.app, "frame", "Tarnwick"))

    def find_app(self):
        check(self.process.poll() is None, f"the application ended with {self.process.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if app is not None and app.name == "Tarnwick":
                return app
        return None

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()

    def hero_titles(self):
        return {n.name for n in find_all(self.window, "label") if n.name in TITLES.values()}

    def section_row(self, title):
        return wait_for(f"the section row {title}", lambda: find_one(self.window, "radio button", title))

    def show_section(self, title):
        press(self.section_row(title))
        wait_for(f"the hero title of {title}", lambda: self.hero_titles() == {TITLES[title]})
        checked = {t: states(self.section_row(t)).contains(pyatspi.STATE_CHECKED) for t in TITLES}
        check(checked == {t: t == title for t in TITLES}, f"checked rows after choosing {title}: {checked}")

    def files(self):
        return find_one(self.window, "list", "Files")

    def file_rows(self):
        files = self.files()
        return [c for c in children(files) if c is not None and role(c) == "list item"] if files else []


def check_focusable_controls(window):
    unnamed = []
    for node in walk(window):
        check(role(node) not in ("invalid", "unknown"), f"an object with role {role(node)} named {node.name!r}")
        if states(node).contains(pyatspi.STATE_FOCUSABLE) and not node.name.strip():
            unnamed.append(role(node))
    check(not unnamed, f"focusable controls without a name: {unnamed}")


def run(program, dump_tree):
    global pyatspi
    home = tempfile.TemporaryDirectory(prefix="tarnwick-at-spi-")
    servers = []
    try:
        env = private_environment(home.name)
        # Two X servers probing display numbers at the same moment can both take one; runs take turns.
        with open(os.path.join(tempfile.gettempdir(), "tarnwick-at-spi-xvfb.lock"), "w") as turn:
            fcntl.flock(turn, fcntl.LOCK_EX)
            display, number = start_reporting("Xvfb", ["Xvfb", "-displayfd", "{fd}", "-screen", "0",
                                                       "1280x800x24", "-nolisten", "tcp"], env)
        servers.append(display)
        env["DISPLAY"] = ":" + number
        bus, address = start_reporting("dbus-daemon", ["dbus-daemon", "--session", "--nofork",
                                                       "--print-address={fd}"], env)
        servers.append(bus)
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ.clear()
        os.environ.update(env)
        import pyatspi as client
        pyatspi = client
        trees = check_window(program, home.name, dump_tree)
    finally:
        for server in reversed(servers):
            server.terminate()
            server.wait(timeout=10)
        home.cleanup()
    for name, lines in trees.items():
        print(f"--- {name}")
        print("\n".join(lines))


def selected(node):
    return states(node).contains(pyatspi.STATE_SELECTED)


def check_review_commands(session):
    """Select Extra Copies in the duplicates section, and the age filter beside the sort switch."""
    window = session.window
    check(not find_all(window, "push button", "Select Extra Copies"), "Select Extra Copies shown outside the duplicates")
    session.show_section("Duplicates")
    extra = wait_for("the Select Extra Copies button", lambda: find_one(window, "push button", "Select Extra Copies"))
    check(states(extra).contains(pyatspi.STATE_FOCUSABLE), "Select Extra Copies cannot take the keyboard")
    check("copy except one" in extra.description, f"Select Extra Copies says {extra.description!r}")
    press(extra)

    def marked():
        rows = {r.name.split(", ")[0]: r for r in session.file_rows() if not r.name.startswith("Match ")}
        return (set(rows) == {"Project brief.txt", "Project brief (1).txt"}
                and selected(rows["Project brief (1).txt"]) and not selected(rows["Project brief.txt"])
                and rows["Project brief.txt"].name.endswith(", Kept")
                and not rows["Project brief (1).txt"].name.endswith(", Kept")) and rows
    wait_for("the copy selected and the original kept", marked)
    wait_for("the action bar's count", lambda: find_all(window, "label", "1 selected"))

    # A combo box is named by its current choice; the label it is labelled by says what it is for.
    age = find_one(window, "combo box", "Any age")
    check(age is not None, "no combo box showing Any age")
    check(states(age).contains(pyatspi.STATE_FOCUSABLE), "the age filter cannot take the keyboard")
    labels = [target.name for relation in age.getRelationSet()
              if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
              for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
    check(labels == ["Show files by age"], f"the age filter is labelled by {labels}")
    session.show_section("Inbox")


def labels_of(node):
    return [target.name for relation in node.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]


def check_settings(session):
    """The settings sheet opens from the sidebar; its appearance choice is labelled and takes the keyboard."""
    press(wait_for("the Settings button", lambda: find_one(session.window, "push button", "Settings")))
    done = wait_for("the settings sheet", lambda: find_one(session.app, "push button", "Done"))
    combos = [c for c in find_all(session.app, "combo box") if labels_of(c) == ["Appearance"]]
    check(len(combos) == 1, f"appearance choices: {[(c.name, labels_of(c)) for c in find_all(session.app, 'combo box')]}")
    check(combos[0].name == "Follow the system", f"the appearance choice shows {combos[0].name!r}")
    check(states(combos[0]).contains(pyatspi.STATE_FOCUSABLE), "the appearance choice cannot take the keyboard")
    check_focusable_controls(session.app)
    press(done)
    wait_for("the sheet to close", lambda: find_one(session.app, "push button", "Done") is None)


def check_rules(session):
    """A rule is made in its form, listed in plain words and applied after the confirmation, all through the tree."""
    window = session.window
    session.show_section("Rules")
    press(wait_for("the New Rule button", lambda: find_one(window, "push button", "New Rule…")))
    name = wait_for("the file name field", lambda: [n for n in find_all(window, "text") if labels_of(n) == ["File name:"]])
    name[0].queryEditableText().setTextContents("Typography")
    wait_for("the preview in the file list", lambda: len(session.file_rows()) == 1)
    check(session.file_rows()[0].name.startswith("Typography checklist.txt"), f"preview: {session.file_rows()[0].name}")
    check_focusable_controls(window)
    press(find_one(window, "push button", "Save Rule"))
    title = "Files with “Typography” in the name → Filed by type"
    wait_for("the rule in the list", lambda: find_all(window, None, title))
    press(wait_for("an enabled Apply Rules button", lambda: [
        b for b in find_all(window, "push button", "Apply Rules…") if states(b).contains(pyatspi.STATE_SENSITIVE)])[0])
    press(wait_for("the confirmation's button", lambda: find_one(session.app, "push button", "Apply Rules · 1 file")))
    filed = os.path.join(session.sample, "Filed", "Documents", "Typography checklist.txt")
    wait_for("the file filed by the rule", lambda: os.path.exists(filed))


def check_window(program, home, dump_tree):
    session = Session(program, home)
    trees = {}
    try:
        window = session.window
        rows = wait_for("the sample's seven files", lambda: len(session.file_rows()) == 7 and session.file_rows())
        wait_for("the scan to settle", lambda: find_all(window, "label", "Up to date"))

        check_focusable_controls(window)
        for bar in find_all(window, "progress bar", only_showing=False):
            check(bar.name, "a progress bar without a name")

        # Row texts: name, source, size, and the duplicate marker exactly where the content matches.
        texts = [r.name for r in session.file_rows()]
        for text in texts:
            parts = text.split(", ")
            check(len(parts) >= 3 and SIZE.fullmatch(parts[2]), f"row text without name, source and size: {text!r}")
            check(("Matching file content" in text) == parts[0].startswith("Project brief"),
                  f"duplicate marker wrong in {text!r}")
        check(any(t.startswith("Typography checklist.txt, lanternworks.example, ") for t in texts), f"rows: {texts}")
        check(any(t.startswith("Meeting notes.md, Source unrecorded, ") for t in texts), f"rows: {texts}")

        inspector = find_one(window, "push button", "File Provenance Inspector")
        check(inspector is not None, "no push button named File Provenance Inspector")
        duplicates = session.section_row("Duplicates")
        check(duplicates.description == "1 group", f"duplicates row description {duplicates.description!r}")
        if dump_tree:
            trees["inbox"] = dump(window)

        # Every section through its row's own action, including the one already shown.
        for title in ("Duplicates", "Installers", "Activity", "Inbox", "Inbox"):
            session.show_section(title)
            if title == "Duplicates" and dump_tree:
                trees["duplicates"] = dump(window)

        check_review_commands(session)
        check_settings(session)

        # The inspector button opens the inspector; a file's recorded source is a link.
        press(inspector)
        wait_for("the inspector", lambda: find_one(window, "label", "Select a file in the list to see where it came from."))
        rows = session.file_rows()
        index = next(i for i, r in enumerate(rows) if r.name.startswith("Typography checklist.txt"))
        select(rows[index])
        link = wait_for("the recorded source link",
                        lambda: [n for n in find_all(window, "link") if n.name.startswith("https://lanternworks.example")])
        check(len(link) == 1, f"links: {[n.name for n in link]}")

        # File it by type through the action bar and the confirmation.
        file_button = wait_for("an enabled File by type button",
                               lambda: [b for b in find_all(window, "push button", "File by type…")
                                        if states(b).contains(pyatspi.STATE_SENSITIVE)])[0]
        press(file_button)
        confirm = wait_for("the confirmation's button", lambda: [
            b for b in find_all(session.app, "push button", "File by type · 1 selected")])[0]
        press(confirm)
        filed = os.path.join(session.sample, "Filed", "Documents", "Typography checklist.txt")
        original = os.path.join(session.sample, "Typography checklist.txt")
        wait_for("the file in its kind folder", lambda: os.path.exists(filed) and not os.path.exists(original))

        # The notice after the action says what happened and offers its Undo, named and reachable by Tab.
        notice = wait_for("the notice after the action", lambda: find_one(window, None, "Notice"))
        check(notice.description == "1 file filed by type", f"the notice says {notice.description!r}")
        notice_undo = [n for n in walk(notice) if role(n) == "push button" and n.name == "Undo"]
        check(len(notice_undo) == 1 and states(notice_undo[0]).contains(pyatspi.STATE_FOCUSABLE),
              f"the notice's buttons: {[(role(n), n.name) for n in walk(notice)]}")

        # Undo from the activity list, through the row's own push button.
        session.show_section("Activity")
        history = wait_for("the activity list", lambda: find_one(window, "list", "Activity"))
        row = wait_for("the filed record", lambda: [r for r in children(history)
                                                     if r.name.startswith("Typography checklist.txt, Filed · Documents")])[0]
        undo = wait_for("its Undo button", lambda: [c for c in children(row) if role(c) == "push button"])
        check([u.name for u in undo] == ["Undo"], f"row children: {[u.name for u in undo]}")
        check(states(undo[0]).contains(pyatspi.STATE_SENSITIVE), "Undo is disabled while nothing runs")
        if dump_tree:
            trees["activity"] = dump(window)
        press(undo[0])
        wait_for("the file back on disk", lambda: os.path.exists(original) and not os.path.exists(filed))
        wait_for("the record marked restored without Undo", lambda: [
            r for r in children(find_one(window, "list", "Activity"))
            if r.name.startswith("Typography checklist.txt, Restored") and r.childCount == 0])
        check_focusable_controls(window)
        check_rules(session)
    finally:
        session.close()
    return trees


def main():
    args = [a for a in sys.argv[1:] if a != "--dump"]
    if len(args) != 1:
        print("usage: at_spi_test.py [--dump] TARNWICK", file=sys.stderr)
        return 2
    try:
        run(args[0], "--dump" in sys.argv)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
