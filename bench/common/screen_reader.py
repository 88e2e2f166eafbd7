#!/usr/bin/env python3
"""A screen reader's client for the accessibility bench.

It listens to the events a screen reader listens to (so that the program's bridge sends
them), and on each line "read" on its input reads the program's table as a screen reader
does: the row count, the cells shown in the grid and the current cell. It answers with one
line "done ROWS CELLS CURRENT". Usage: screen_reader.py APPLICATION-NAME
"""
import sys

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
MOST_SHOWN_ROWS = 200


class Reader:
    def __init__(self, application):
        self.application = application
        self.table = None

    def on_event(self, _event):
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

    # The row of the cell at a point of the screen, or None off the cells.
    def row_at(self, table, x, y):
        cell = self.table.queryComponent().getAccessibleAtPoint(x, y, pyatspi.DESKTOP_COORDS)
        if cell is None or cell.getRole() != pyatspi.ROLE_TABLE_CELL:
            return None
        return table.getRowAtIndex(cell.getIndexInParent())

    # The first row shown: the cell under the grid's left edge, below its title row.
    def first_shown_row(self, table):
        x, y, width, height = self.table.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        for down in range(2, min(height, 80), 4):
            row = self.row_at(table, x + width // 2, y + down)
            if row is not None:
                return row
        return None

    def read(self):
        if self.table is None:
            self.table = self.find_table()
        if self.table is None:
            return "done none"
        table = self.table.queryTable()
        rows = table.nRows
        columns = table.nColumns
        current = "-"
        cells = 0
        first = self.first_shown_row(table) if rows > 0 else None
        if first is not None:
            for row in range(first, min(rows, first + MOST_SHOWN_ROWS)):
                shown = False
                for column in range(columns):
                    cell = table.getAccessibleAt(row, column)
                    if cell is None:
                        continue
                    state = cell.getState()
                    if not state.contains(pyatspi.STATE_SHOWING):
                        continue
                    shown = True
                    cells += 1
                    name = cell.name
                    if state.contains(pyatspi.STATE_FOCUSED):
                        current = name.replace(" ", "_") or "_"
                if not shown:
                    break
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
