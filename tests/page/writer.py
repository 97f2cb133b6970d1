"""LibreOffice Writer driven through UNO as a seller edits the page in it: cells typed into, a
column inserted, a row moved, cells merged, a link, font sizes, a heading row, a header renamed, a
picture resized, notes below the table; saved with one of Writer's HTML filters; and the PDF Writer
makes of a page (through UNO: `soffice --convert-to pdf` drops the paragraph right above a table).

Each `Office` is a headless Writer of its own, on a loopback socket: Writer 7.4 may crash when it
opens a page it saved earlier in the same process, so a round of edits takes a fresh one.

Runs under Debian's /usr/bin/python3, which has the uno module.
"""
import contextlib
import pathlib
import socket
import subprocess
import time

import uno
from com.sun.star.awt import Size
from com.sun.star.beans import PropertyValue
from com.sun.star.util import DateTime

import check_page

# Writer's filters for saving HTML, by the names a seller sees them under.
FILTERS = {"HTML": "HTML", "HTML (StarWriter)": "HTML (StarWriter)", "XHTML": "XHTML Writer File"}
PIXEL = 2540 / 96  # a CSS pixel in Writer's hundredths of a millimetre


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


class Office:
    """A headless Writer on a loopback socket of its own."""

    def __enter__(self):
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        self.stack = contextlib.ExitStack()
        profile = self.stack.enter_context(check_page.office_profile())
        self.process = subprocess.Popen(
            ["soffice", "--headless", "--invisible", "--norestore", "--nologo", profile,
             f"--accept=socket,host=127.0.0.1,port={port};urp;"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.time() + 60
        while True:
            try:
                self.context = resolver.resolve(f"uno:socket,host=127.0.0.1,port={port};urp;StarOffice.ComponentContext")
                break
            except Exception:
                if time.time() > deadline:
                    raise
                time.sleep(0.2)
        self.desktop = self.context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", self.context)
        return self

    def __exit__(self, *exc):
        try:
            self.desktop.terminate()
        except Exception:
            pass  # the bridge goes down with the office
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.stack.close()

    def load(self, page):
        doc = self.desktop.loadComponentFromURL(pathlib.Path(page).as_uri(), "_blank", 0,
                                                (prop("Hidden", True), prop("FilterName", "HTML (StarWriter)")))
        if doc is None:
            raise RuntimeError(f"Writer did not open {page}")
        return doc

    @contextlib.contextmanager
    def editing(self, page):
        """The page open for edits (a `Page`), closed afterwards whatever happened; saved only
        when `save` is called."""
        doc = self.load(page)
        try:
            yield Page(self, doc, page)
        finally:
            doc.close(True)

    def pdf(self, page, pdf):
        """The PDF Writer exports of the page, as a seller prints it."""
        doc = self.load(page)
        try:
            doc.storeToURL(pathlib.Path(pdf).as_uri(), (prop("FilterName", "writer_pdf_Export"),))
        finally:
            doc.close(True)


class Page:
    """The page open in Writer; cells are named as Writer names them (A1 the header's first)."""

    def __init__(self, office, doc, path):
        self.office, self.doc, self.path = office, doc, path
        self.table = doc.getTextTables().getByIndex(0)
        self.dispatcher = office.context.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.DispatchHelper", office.context)

    # What the seller sees.
    def rows(self):
        return self.table.getRows().getCount()

    def text(self, cell):
        return self.cell(cell).getString()

    def picture_rows(self):
        """The picture file each row shows: {row number (from 1): file name}."""
        found = {}
        pictures = self.doc.getGraphicObjects()
        for i in range(pictures.getCount()):
            picture = pictures.getByIndex(i)
            anchor = picture.getAnchor()
            try:
                cell = anchor.getPropertyValue("Cell")
            except Exception:
                continue  # a picture outside the table
            if cell is None:
                continue
            found[int("".join(c for c in cell.CellName if c.isdigit()))] = picture_file(picture)
        return found

    def row_of(self, picture):
        return next(row for row, name in self.picture_rows().items() if name == picture)

    # Edits, each as the seller makes it.
    def cell(self, name):
        found = self.table.getCellByName(name)
        if found is None:
            raise KeyError(f"no cell {name} in the table")
        return found

    def type(self, cell, text):
        self.cell(cell).setString(text)

    def _dispatch(self, command, selection=None):
        controller = self.doc.getCurrentController()
        if selection is not None:
            controller.select(selection)
        self.dispatcher.executeDispatch(controller.getFrame(), command, "", 0, ())

    def insert_column_after(self, column, header):
        """A column after `column` (a letter), through Writer's own command, its header typed in."""
        self._dispatch(".uno:InsertColumnsAfter", self.cell(f"{column}1"))
        self.type(f"{chr(ord(column) + 1)}1", header)
        # Headless, Writer 7.4's HTML export writes a table it read from HTML as it read it until
        # its rows change: a row put in and taken out again makes it write the column too.
        self.table.getRows().insertByIndex(1, 1)
        self.table.getRows().removeByIndex(1, 1)

    def move_row(self, row, before):
        """Row `row` cut and pasted as a row above row `before`, as Writer's menu does it, and the
        row it left empty deleted."""
        last = self._column_letter(self.table.getColumns().getCount() - 1)
        self._dispatch(".uno:Cut", self.table.getCellRangeByName(f"A{row}:{last}{row}"))
        self._dispatch(".uno:PasteRowsBefore", self.table.getCellByName(f"A{before}"))
        emptied = row + 1 if before <= row else row
        self.delete_row(emptied)

    def delete_row(self, row):
        self.table.getRows().removeByIndex(row - 1, 1)

    def merge(self, first, last):
        cursor = self.table.createCursorByCellName(first)
        cursor.gotoCellByName(last, True)
        cursor.mergeRange()

    def heading_row(self, before, text):
        """A row above row `before`, its cells merged into one, holding `text` in bold."""
        self.table.getRows().insertByIndex(before - 1, 1)
        last = self._column_letter(self.table.getColumns().getCount() - 1)
        self.merge(f"A{before}", f"{last}{before}")
        self.type(f"A{before}", text)
        self.bold(f"A{before}")

    def _cell_cursor(self, cell):
        text = self.cell(cell).getText()
        cursor = text.createTextCursor()
        cursor.gotoStart(False)
        cursor.gotoEnd(True)
        return cursor

    def _format(self, cell, **properties):
        cursor = self._cell_cursor(cell)
        for name, value in properties.items():
            cursor.setPropertyValue(name, value)

    def link(self, cell, url):
        self._format(cell, HyperLinkURL=url)

    def font_size(self, cell, points):
        self._format(cell, CharHeight=float(points), CharHeightAsian=float(points))

    def bold(self, cell):
        self._format(cell, CharWeight=150.0, CharWeightAsian=150.0)

    def italic(self, cell):
        from com.sun.star.awt.FontSlant import ITALIC
        self._format(cell, CharPosture=ITALIC, CharPostureAsian=ITALIC)

    def underline(self, cell):
        self._format(cell, CharUnderline=1)

    def colour(self, cell, rgb):
        self._format(cell, CharColor=rgb)

    def highlight(self, cell, rgb):
        self._format(cell, CharBackColor=rgb)

    def resize_picture(self, picture, width):
        """The picture shown `width` pixels wide, its proportions kept, as dragging its corner does."""
        pictures = self.doc.getGraphicObjects()
        for i in range(pictures.getCount()):
            g = pictures.getByIndex(i)
            if picture_file(g) == picture:
                size = g.Size
                g.Size = Size(round(width * PIXEL), round(size.Height * width * PIXEL / size.Width))
                return
        raise KeyError(picture)

    def paragraph_above(self, text, rgb=None, bold=False, points=None):
        """A paragraph right above the table (a title)."""
        body = self.doc.getText()
        body.insertTextContentBefore(self.doc.createInstance("com.sun.star.text.Paragraph"), self.table)
        # The paragraph put in stands for no text of the page until it is found there again.
        paragraph = body.createEnumeration().nextElement()
        paragraph.setString(text)
        self._look(paragraph, rgb, bold, points)

    @staticmethod
    def _look(text, rgb, bold, points):
        if rgb is not None:
            text.setPropertyValue("CharColor", rgb)
        if bold:
            text.setPropertyValue("CharWeight", 150.0)
            text.setPropertyValue("CharWeightAsian", 150.0)
        if points:
            text.setPropertyValue("CharHeight", float(points))
            text.setPropertyValue("CharHeightAsian", float(points))

    def paragraph_below(self, text, rgb=None, bold=False, points=None):
        """A paragraph at the end of the page, below the table."""
        body = self.doc.getText()
        cursor = body.createTextCursor()
        cursor.gotoEnd(False)
        body.insertControlCharacter(cursor, 0, False)  # PARAGRAPH_BREAK
        start = cursor.getStart()
        body.insertString(cursor, text, False)
        cursor.gotoRange(start, True)
        self._look(cursor, rgb, bold, points)

    def save(self, filter_name):
        """Saved over itself with one of FILTERS. Its creation and change dates are set first, as
        Writer with a user's profile sets them: Debian's Writer without its UI files crashes when it
        opens a page that says it was made at "00:00:00", which is what it writes for a page it did
        not make."""
        properties = self.doc.getDocumentProperties()
        when = DateTime()
        when.Year, when.Month, when.Day, when.Hours = 2027, 1, 4, 10
        properties.CreationDate = when
        properties.ModificationDate = when
        self.doc.storeToURL(pathlib.Path(self.path).as_uri(), (prop("FilterName", FILTERS[filter_name]),))

    @staticmethod
    def _column_letter(index):
        return chr(ord("A") + index)


def picture_file(picture):
    """The name of the file a picture of the page shows."""
    url = picture.getPropertyValue("Graphic").getPropertyValue("OriginURL")
    return uno.fileUrlToSystemPath(url).rsplit("/", 1)[-1]
