// Tables drawn with Pango layouts on cairo's PDF surface, written to memory.
#include "pdf/table_pdf.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>

#include "platform/base/number_text.h"

namespace orvo::pdf {
namespace {

constexpr double kPageWidth = 595.28, kPageHeight = 841.89;  // A4 in points
constexpr double kMargin = 40, kCellPad = 4;

// Cairo calls this with each chunk of PDF bytes. `closure` is the string in DrawTablesPdf, which
// must outlive the surface because finishing it still writes through here.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Measures and draws text through one layout that is reused for each string. set() replaces its
// font and text each time, and drawing puts its width back to unlimited, so one call leaves
// nothing behind that changes the next measurement. It owns the layout, hence no copying.
class Writer {
 public:
  explicit Writer(cairo_t* cr) : cr_(cr), layout_(pango_cairo_create_layout(cr)) {}
  ~Writer() { g_object_unref(layout_); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Width and height of `text` in `font`.
  std::pair<double, double> measure(const std::string& text, const char* font) {
    set(text, font);
    int w = 0, h = 0;
    // Pango reports sizes in units of 1/PANGO_SCALE, so they are divided back to the points used
    // for the page.
    pango_layout_get_size(layout_, &w, &h);
    return {w / double(PANGO_SCALE), h / double(PANGO_SCALE)};
  }
  // Draws `text` with its top left at x, y (right-aligned to x + width when `right`), cut at
  // `width`.
  void draw(const std::string& text, const char* font, double x, double y, double width,
            bool right) {
    (void)drawWrapped(text, font, x, y, width, right, false);
  }
  // As draw, but a heading wraps at its spaces instead; the height drawn.
  double drawWrapped(const std::string& text, const char* font, double x, double y, double width,
                     bool right, bool wrap = true) {
    set(text, font);
    // The width is what makes wrapping, ellipsis and right alignment take effect. With ellipsis
    // on, text too long for it ends in "..."; with wrapping on, it breaks only between words.
    pango_layout_set_width(layout_, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_ellipsize(layout_, wrap ? PANGO_ELLIPSIZE_NONE : PANGO_ELLIPSIZE_END);
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD);
    pango_layout_set_alignment(layout_, right ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
    cairo_move_to(cr_, x, y);
    pango_cairo_show_layout(cr_, layout_);
    int w = 0, h = 0;
    pango_layout_get_size(layout_, &w, &h);
    // measure() needs the natural width of the text, so the limit must not stay on the shared
    // layout.
    pango_layout_set_width(layout_, -1);
    return h / double(PANGO_SCALE);
  }

 private:
  void set(const std::string& text, const char* font) {
    PangoFontDescription* d = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout_, d);
    // The layout has taken its own copy of the description, so ours is freed at once.
    pango_font_description_free(d);
    pango_layout_set_text(layout_, text.c_str(), static_cast<int>(text.size()));
  }
  cairo_t* cr_;
  PangoLayout* layout_;
};

constexpr char kTitleFont[] = "DejaVu Sans Bold 14", kSubFont[] = "DejaVu Sans 9";

// Lays the tables out from top to bottom. `y` is where the next thing is drawn; DrawTablesPdf
// moves it past the titles, and after that table(), heading() and room() move it on.
class Pages {
 public:
  Pages(cairo_t* cr, Writer& w) : cr_(cr), w_(w) {}
  double y = kMargin;
  // Room for `height` more on this page, else a new page.
  bool room(double height) {
    // The lowest usable point is 841.89 - 40 = 801.89. At y = 790 a row of 13 would reach 803, so
    // it goes to a new page at y = 40. True tells the caller that a page was begun and headings
    // are due again.
    if (y + height <= kPageHeight - kMargin) return false;
    cairo_show_page(cr_);
    y = kMargin;
    return true;
  }
  void table(const PdfTable& t) {
    // A table too wide for the page at the usual size is drawn smaller, down to 5 pt.
    double size = 8;
    std::vector<double> widths;
    double rowHeight = 0;
    const double usable = kPageWidth - 2 * kMargin;
    // The size has to be settled before anything is drawn, since column widths and row height both
    // follow from it.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const double total = measure(t, size, widths, rowHeight);
      if (total <= usable) break;
      // The usable width is 515.28, so a table 700 wide goes from 8 to 8 * 515.28 / 700 * 0.98,
      // about 5.8. The extra 2% is there because the cell padding does not shrink with the font.
      size = std::max(5.0, size * usable / total * 0.98);
      if (attempt == 1 || measure(t, size, widths, rowHeight) > usable)
        for (double& w : widths) w *= usable / std::max(usable, Sum(widths));
    }
    // heading() reads head_, so both fonts are set to the final size before the first heading is
    // drawn.
    head_ = Font("DejaVu Sans Bold", size);
    cell_ = Font("DejaVu Sans", size);
    rowHeight += 2;
    // This is the title's 18, a one-line heading with the 2 below its rule, and two rows.
    room(rowHeight * 3 + 20);  // a title never ends a page
    w_.draw(t.title, kSubFont, kMargin, y, usable, false);
    y += 18;
    heading(t, widths, rowHeight);
    for (const auto& row : t.rows) {
      // A row that starts a new page gets the headings above it first; heading() moves y, so the
      // row is placed after them.
      if (room(rowHeight)) heading(t, widths, rowHeight);
      line(row, t.numeric, widths, cell_.c_str());
      y += rowHeight;
    }
    y += 14;
  }

 private:
  // Pango reads the size with a "." whatever the process locale.
  static std::string Font(const char* family, double size) {
    // 96/72 is the scale Pango applies to point sizes at its default 96 dpi, which keeps these in
    // proportion to kSubFont: 8 becomes 10.7px.
    return CFormat("%s %.1fpx", family, size * 96.0 / 72.0);
  }
  static double Sum(const std::vector<double>& v) {
    double total = 0;
    for (double x : v) total += x;
    return total;
  }
  // Each column's width at `size` (its widest cell, padded) and the row height; the total.
  double measure(const PdfTable& t, double size, std::vector<double>& widths, double& rowHeight) {
    const std::string head = Font("DejaVu Sans Bold", size), cell = Font("DejaVu Sans", size);
    // The headings set the number of columns. Cells beyond them are ignored, and a shorter row
    // leaves its last columns blank.
    widths.assign(t.headings.size(), 0);
    rowHeight = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      // A heading may wrap at its spaces: its widest word counts.
      const std::string& h = t.headings[i];
      // "Net price" is measured as "Net" and "price". The <= lets an empty heading be measured
      // once too, so it still gives a row height.
      for (std::size_t at = 0; at <= h.size();) {
        const std::size_t end = std::min(h.find(' ', at), h.size());
        auto [cw, ch] = w_.measure(h.substr(at, end - at), head.c_str());
        widths[i] = std::max(widths[i], cw);
        rowHeight = std::max(rowHeight, ch);
        at = end + 1;
      }
      // Cells do not wrap, so their whole text counts.
      for (const auto& row : t.rows)
        if (i < row.size()) widths[i] = std::max(widths[i], w_.measure(row[i], cell.c_str()).first);
      widths[i] += 2 * kCellPad;
    }
    return Sum(widths);
  }
  std::string head_, cell_;
  // Draws the headings at y and a rule under them, then leaves y below the rule. It does not check
  // for room itself; the caller does that first.
  void heading(const PdfTable& t, const std::vector<double>& widths, double rowHeight) {
    double x = kMargin, height = rowHeight;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      const bool right = i < t.numeric.size() && t.numeric[i];
      // A heading that wraps to more lines pushes the rule down for the whole row.
      height = std::max(height, w_.drawWrapped(t.headings[i], head_.c_str(), x + kCellPad, y,
                                               widths[i] - 2 * kCellPad, right));
      x += widths[i];
    }
    y += height;
    double total = 0;
    for (double w : widths) total += w;
    cairo_set_line_width(cr_, 0.5);
    cairo_move_to(cr_, kMargin, y);
    cairo_line_to(cr_, kMargin + total, y);
    cairo_stroke(cr_);
    y += 2;
  }
  // Draws one row at y without moving y; table() does that.
  void line(const std::vector<std::string>& cells, const std::vector<bool>& numeric,
            const std::vector<double>& widths, const char* font) {
    double x = kMargin;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      // Columns that `numeric` does not reach are left-aligned.
      const bool right = i < numeric.size() && numeric[i];
      if (i < cells.size())
        w_.draw(cells[i], font, x + kCellPad, y, widths[i] - 2 * kCellPad, right);
      x += widths[i];
    }
  }
  cairo_t* cr_;
  Writer& w_;
};

}  // namespace

Result<std::string> DrawTablesPdf(const PdfDocument& doc) {
  std::string out;
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(&Append, &out, kPageWidth, kPageHeight);
  cairo_t* cr = cairo_create(surface);
  {
    // The inner scope releases the Writer's layout before the cairo context is destroyed.
    Writer w(cr);
    Pages pages(cr, w);
    cairo_set_source_rgb(cr, 0, 0, 0);
    w.draw(doc.title, kTitleFont, kMargin, pages.y, kPageWidth - 2 * kMargin, false);
    pages.y += 24;
    if (!doc.subtitle.empty()) {
      w.draw(doc.subtitle, kSubFont, kMargin, pages.y, kPageWidth - 2 * kMargin, false);
      pages.y += 20;
    }
    for (const PdfTable& t : doc.tables) pages.table(t);
  }
  // Cairo keeps the first error and ignores later drawing, so one look at the end covers all the
  // calls above. It must come before the context is destroyed.
  const cairo_status_t drawn = cairo_status(cr);
  cairo_destroy(cr);
  // Finishing writes out the last page and the end of the file through Append, so `out` is
  // complete only after this, and a failure here shows only in the surface's status.
  cairo_surface_finish(surface);
  const cairo_status_t finished = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  for (cairo_status_t st : {drawn, finished})
    if (st != CAIRO_STATUS_SUCCESS)
      return Status::IoError(std::string("The PDF could not be drawn: ") +
                             cairo_status_to_string(st));
  return out;
}

}  // namespace orvo::pdf
