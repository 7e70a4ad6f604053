#pragma once

#include "reports/engine/pagedocument.h"

#include <QString>

class QIODevice;

namespace kx {

// Writes prepared pages as a PDF file of our own making, faster than painting them on a
// QPdfWriter: every page is one compressed content stream in which a text line is one string of
// glyphs placed by the font's own advances and kerning; fonts are embedded once per document as
// subsets (TrueType outlines of the glyphs used, with a table from glyphs to characters so that
// the text can be read back), each image once however often it is shown. What is drawn and
// where is what PagePainter draws on a painter: the same lines of text at the same baselines
// and alignment, frames, fills, lines, rectangles and images.
//
// Text is laid out once per font and character pair: Latin text goes glyph by glyph with pair
// kerning learnt from Qt's own shaping of each pair the first time it occurs; a line in another
// script, or one whose pairs Qt shapes into other glyphs (ligatures), is shaped as a whole by
// Qt and marked with its text so that readers extract it as written. Needs a QGuiApplication.
class PdfDocumentWriter
{
public:
    PdfDocumentWriter();
    ~PdfDocumentWriter();
    PdfDocumentWriter(const PdfDocumentWriter &) = delete;
    PdfDocumentWriter &operator=(const PdfDocumentWriter &) = delete;

    QString creator;
    int compression = 1; // zlib level of the content streams

    // Writes the whole document; false when the device could not be written.
    bool write(const PageDocument &doc, QIODevice &out);

private:
    struct Private;
    Private *d;
};

} // namespace kx
