#!/usr/bin/env python3
"""A screen reader's client for the accessibility bench.

It listens to the events a screen reader listens to (so that the program's bridge sends
them), keeps the cell that last took the focus as a screen reader does, and on each line
"read" on its input reads the program's table: the row count, the current cell and the
cells shown around it. It answers with one line "done ROWS CELLS CURRENT".
Usage: screen_reader.py APPLICATION-NAME
"""
import sys
import time

import pyatspi
from gi.repository import GLib

# What a screen reader registers for; the bridge sends only the events someone listens to.
EVENTS = [
    "focus:",
    "window:activate",
    "window:create",
    "object:state-changed",
    "object:children-changed",
    "object:property-change",
    "object:active-descendant-changed",
    "object:selection-changed",
    "object:text-changed",
    "object:text-caret-moved",
    "object:row-inserted",
    "object:row-deleted",
    "object:row-reordered",
    "object:model-changed",
]

# The most rows a grid on a screen shows; a bound against a table that never says where its
# shown rows end.
MOST_SHOWN_ROWS = 100
# How long the events already sent are handled before reading, in seconds: the client
# library hands them to the listeners over several rounds of its main loop, and its timer
# is always due, so the loop never runs dry.
EVENT_TIME = 0.05


class Reader:
    def __init__(self, application):
        self.application = application
        self.table = None
        self.focused = None

    def on_event(self, event):
        if not event.type.startswith("object:state-changed:focused") or event.detail1 != 1:
            return
        try:
            cell = event.source.getRole() == pyatspi.ROLE_TABLE_CELL
        except Exception:  # an object gone before its event was handled
            return
        # The focus left the grid: no current cell until it comes back.
        self.focused = event.source if cell else None

    # Handles the events the program sent before it answered the last question: the bus
    # keeps one sender's messages in order, so they are here already.
    @staticmethod
    def handle_events():
        context = GLib.MainContext.default()
        end = time.monotonic() + EVENT_TIME
        while time.monotonic() < end and context.iteration(False):
            pass

    def find_table(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == self.application:
                return self.find_in(app)
        return None

    # Depth first, without going into a table or a list: their children are their rows.
    def find_in(self, accessible):
        for child in accessible:
            if child is None:
                continue
            role = child.getRole()
            if role == pyatspi.ROLE_TABLE:
                return child
            if role in (pyatspi.ROLE_LIST, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_MENU_BAR,
                        pyatspi.ROLE_PAGE_TAB_LIST):
                continue
            found = self.find_in(child)
            if found is not None:
                return found
        return None

    # The cells of a row that are shown, read as a screen reader reads them; None when none is.
    @staticmethod
    def shown_cells(table, row):
        names = []
        for column in range(table.nColumns):
            cell = table.getAccessibleAt(row, column)
            if cell is not None and cell.getState().contains(pyatspi.STATE_SHOWING):
                names.append(cell.name)
        return names or None

    def read(self):
        if self.table is None:
            self.table = self.find_table()
        if self.table is None:
            return "done none"
        table = self.table.queryTable()
        rows = table.nRows
        self.handle_events()
        current = "-"
        cells = 0
        if self.focused is not None and rows > 0:
            try:
                index = self.focused.getIndexInParent()
            except Exception:  # a cell the table dropped: no current cell known
                index = -1
            current_row = table.getRowAtIndex(index) if index >= 0 else -1
            if 0 <= current_row < rows:
                current = self.focused.name.replace(" ", "_") or "_"
                # The shown rows: from the current one up and down until one is not shown.
                for step in (-1, 1):
                    row = current_row if step == 1 else current_row - 1
                    while 0 <= row < rows and abs(row - current_row) < MOST_SHOWN_ROWS:
                        names = self.shown_cells(table, row)
                        if names is None:
                            break
                        cells += len(names)
                        row += step
        return "done %d %d %s" % (rows, cells, current)

    def on_input(self, source, _condition):
        line = source.readline()
        if not line:
            pyatspi.Registry.stop()
            return False
        if line.strip() == "read":
            answer = self.read()
            sys.stdout.write(answer + "\n")
            sys.stdout.flush()
        return True


def main():
    reader = Reader(sys.argv[1])
    pyatspi.Registry.registerEventListener(reader.on_event, *EVENTS)
    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, reader.on_input)
    sys.stdout.write("ready\n")
    sys.stdout.flush()
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
