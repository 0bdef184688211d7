#include "platform/report/render.h"

#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/report/datasource.h"

namespace report {

namespace {

constexpr int kMaxPages = 2000;

class Context : public EvalContext {
public:
    Context(const RenderSources& s, QStringList& warnings)
        : src_(s), warnings_(warnings), now_(QDateTime::currentDateTime()) {}

    DataSet* dataset(const QString& name) override {
        const QString key = name.toLower();
        const auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        DataSet* d = src_.dataset ? src_.dataset(name) : nullptr;
        cache_[key] = d;
        return d;
    }
    int row(DataSet* ds) const override {
        const auto it = rows_.find(ds);
        return it == rows_.end() ? -1 : it->second;
    }
    void setRow(DataSet* ds, int row) override { rows_[ds] = row; }
    Value variable(const QString& name) override {
        if (name == QLatin1String("PAGE")) return Value::integer(page);
        if (name == QLatin1String("PAGES")) return pages > 0 ? Value::integer(pages) : Value();
        if (name == QLatin1String("LINE")) return line > 0 ? Value::integer(line) : Value();
        if (name == QLatin1String("DATE")) return Value(now_.date());
        if (name == QLatin1String("TIME")) return Value(now_.time());
        if (name == QLatin1String("NOW")) return Value(now_);
        return Value();
    }
    void warn(const QString& text) override {
        if (seen_.contains(text)) return;
        seen_.insert(text);
        warnings_ << text;
    }
    QString locate(const QString& file) { return src_.locateFile ? src_.locateFile(file) : QString(); }

    int page = 1;
    int pages = 0;
    int line = 0;

private:
    const RenderSources& src_;
    QStringList& warnings_;
    QSet<QString> seen_;
    std::map<QString, DataSet*> cache_;
    std::map<DataSet*, int> rows_;
    QDateTime now_;
};

QFont makeFont(const FontSpec& base, const FontSpec& over) {
    QFont f(over.family.isEmpty() ? base.family : over.family);
    const double points = over.size > 0 ? over.size : (base.size > 0 ? base.size : 10);
    f.setPixelSize(std::max(1, int(std::lround(points * 25.4 / 72.0 * kUnitsPerMm))));
    f.setBold(over.bold.value_or(base.bold.value_or(false)));
    f.setItalic(over.italic.value_or(base.italic.value_or(false)));
    f.setUnderline(over.underline.value_or(base.underline.value_or(false)));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

int alignFlags(const Item& it, const QString& text) {
    int flags = 0;
    switch (it.align) {
        case HAlign::Left:
            flags |= Qt::AlignLeft;
            break;
        case HAlign::Center:
            flags |= Qt::AlignHCenter;
            break;
        case HAlign::Right:
            flags |= Qt::AlignRight;
            break;
        case HAlign::Justify:
            flags |= Qt::AlignJustify;
            break;
        case HAlign::Auto:
            flags |= text.isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
            break;
    }
    switch (it.valign) {
        case VAlign::Top:
            flags |= Qt::AlignTop;
            break;
        case VAlign::Middle:
            flags |= Qt::AlignVCenter;
            break;
        case VAlign::Bottom:
            flags |= Qt::AlignBottom;
            break;
    }
    if (it.wrap) flags |= Qt::TextWordWrap;
    return flags;
}

struct BandOut {
    double height = 0;
    std::vector<DrawOp> ops;
};

class Layout {
public:
    Layout(const Template& t, Context& ctx) : t_(t), ctx_(ctx), width_(t.page.printableWidth()) {}

    // Lays a band out in a column `width` mm wide (labels side by side).
    BandOut bandIn(const Band& b, double width) {
        const double full = width_;
        width_ = width;
        BandOut out = band(b);
        width_ = full;
        return out;
    }

    struct PlacedItem {
        DrawOp op;
        double y0 = 0, h0 = 0, growth = 0;
        bool hidden = false;
    };

    // Lays a band out. Items that share a top edge form a row. A text that
    // needs more room than its row gives grows, and every row below moves
    // down by the row's growth; a row whose items are all hidden by `when`
    // gives its room to the rows below.
    BandOut band(const Band& b) {
        std::vector<PlacedItem> placed;
        placed.reserve(b.items.size());
        for (const Item& it : b.items) placed.push_back(item(it));

        struct Row {
            double y = 0, bottom = 0, delta = 0;
            bool allHidden = true;
        };
        std::vector<Row> rows;
        for (const PlacedItem& p : placed) {
            auto r = std::find_if(rows.begin(), rows.end(),
                                  [&](const Row& x) { return std::abs(x.y - p.y0) < 0.01; });
            if (r == rows.end()) {
                rows.push_back({p.y0, p.y0, 0, true});
                r = rows.end() - 1;
            }
            r->bottom = std::max(r->bottom, p.y0 + p.h0);
            if (!p.hidden) {
                r->allHidden = false;
                r->delta = std::max(r->delta, p.growth);
            }
        }
        for (Row& r : rows)
            if (r.allHidden) r.delta = -(r.bottom - r.y);

        BandOut out;
        out.height = b.minHeight;
        for (PlacedItem& p : placed) {
            if (p.hidden) continue;
            double shift = 0;
            for (const Row& r : rows)
                if (r.y < p.y0 - 0.01 && r.bottom <= p.y0 + 0.01) shift += r.delta;
            p.op.rect.translate(0, shift);
            const QRectF& rect = p.op.rect;
            out.height = std::max(out.height, std::max(rect.top(), rect.bottom()));
            out.ops.push_back(std::move(p.op));
        }
        return out;
    }

    // An item hidden by `when` or without anything to show: it keeps the room
    // it would take, so that a row of hidden items can give it up.
    PlacedItem hiddenItem(const Item& it) {
        PlacedItem p;
        p.hidden = true;
        p.y0 = it.y.resolve(width_);
        if (it.hasHeight) {
            p.h0 = it.h.resolve(width_);
        } else if (it.kind == ItemKind::Text) {
            p.h0 = QFontMetricsF(makeFont(t_.font, it.font)).height() / kUnitsPerMm;
        } else {
            p.h0 = it.h.resolve(width_);
        }
        return p;
    }

    PlacedItem item(const Item& it) {
        if (!it.when.isEmpty() && !it.when.value(ctx_).truth()) return hiddenItem(it);
        DrawOp op;
        const double x = it.x.resolve(width_);
        const double y = it.y.resolve(width_);
        const double w = it.w.resolve(width_);
        double h = it.hasHeight ? it.h.resolve(width_) : 0;
        double growth = 0;
        switch (it.kind) {
            case ItemKind::Text: {
                op.kind = DrawOp::Kind::Text;
                op.text = it.content.render(ctx_, it.format);
                op.font = makeFont(t_.font, it.font);
                op.flags = alignFlags(it, op.text);
                const QFontMetricsF fm(op.font);
                const QRectF br =
                    fm.boundingRect(QRectF(0, 0, w * kUnitsPerMm, 1e7), op.flags & ~Qt::AlignVertical_Mask,
                                    op.text.isEmpty() ? QStringLiteral(" ") : op.text);
                const double needed = std::max(br.height(), fm.height()) / kUnitsPerMm;
                if (!it.hasHeight) {
                    // Placed as one line; more lines push the rows below down.
                    h = needed;
                    growth = needed - fm.height() / kUnitsPerMm;
                } else if (it.stretch && needed > h) {
                    growth = needed - h;
                    h = needed;
                }
                op.frame = it.frame;
                op.fill = it.fill;
                if (it.color.isValid()) op.color = it.color;
                break;
            }
            case ItemKind::Line:
                op.kind = DrawOp::Kind::Line;
                if (!it.hasHeight) h = 0;
                break;
            case ItemKind::Box:
                op.kind = DrawOp::Kind::Box;
                op.fill = it.fill;
                break;
            case ItemKind::Image: {
                op.kind = DrawOp::Kind::Image;
                op.stretch = it.fitStretch;
                op.flags = alignFlags(it, QString());
                if (!it.file.isEmpty()) {
                    const QString path = ctx_.locate(it.file);
                    if (path.isEmpty() || !op.image.load(path))
                        ctx_.warn(QStringLiteral("picture %1 not found").arg(it.file));
                } else {
                    const Value v = it.content.value(ctx_);
                    if (!v.blob().isEmpty()) op.image = QImage::fromData(v.blob());
                }
                if (op.image.isNull()) return hiddenItem(it);
                break;
            }
            case ItemKind::Barcode: {
                op.kind = DrawOp::Kind::Barcode;
                const QString data = it.content.render(ctx_, it.format).trimmed();
                if (data.isEmpty()) return hiddenItem(it);
                QString error;
                auto shape = encodeBarcode(it.symbology, data, it.showText, &error);
                if (!shape) {
                    ctx_.warn(QStringLiteral("line %1: %2").arg(it.line).arg(error));
                    return hiddenItem(it);
                }
                op.barcode = std::make_shared<const BarcodeShape>(std::move(*shape));
                op.font = makeFont(t_.font, it.font);
                break;
            }
        }
        if (it.kind != ItemKind::Text && it.color.isValid()) op.color = it.color;
        op.pen = it.pen;
        op.penStyle = it.penStyle;
        op.rect = QRectF(x, y, w, h);
        return PlacedItem{std::move(op), y, h - growth, growth, false};
    }

private:
    const Template& t_;
    Context& ctx_;
    double width_;
};

bool usesPages(const Template& t) {
    for (const Band& b : t.bands)
        for (const Item& it : b.items)
            if (it.content.source().contains(QLatin1String("PAGES"), Qt::CaseInsensitive)) return true;
    return false;
}

PreparedReport pass(const Template& t, Context& ctx) {
    PreparedReport out;
    Layout layout(t, ctx);
    const PageSetup& ps = t.page;
    const bool roll = ps.isRoll();
    const double usable = roll ? 1e9 : ps.height - ps.top - ps.bottom;

    const Band* pageHeader = nullptr;
    const Band* pageFooter = nullptr;
    for (const Band& b : t.bands) {
        if (b.kind == BandKind::PageHeader && !pageHeader) pageHeader = &b;
        if (b.kind == BandKind::PageFooter && !pageFooter) pageFooter = &b;
    }
    ctx.page = 1;
    const double footerHeight = (pageFooter && !roll) ? layout.band(*pageFooter).height : 0;

    PreparedPage page;
    double y = 0;
    double headerBottom = 0;
    bool stopped = false;

    auto place = [&](BandOut&& b) {
        for (DrawOp& op : b.ops) {
            op.rect.translate(ps.left, ps.top + y);
            page.ops.push_back(std::move(op));
        }
        y += b.height;
    };
    auto startPage = [&] {
        page = PreparedPage();
        page.width = ps.width;
        page.height = ps.height;
        y = 0;
        if (pageHeader) place(layout.band(*pageHeader));
        headerBottom = y;
    };
    auto finishPage = [&] {
        if (pageFooter) {
            BandOut f = layout.band(*pageFooter);
            if (!roll) y = usable - f.height;
            place(std::move(f));
        }
        if (roll) page.height = std::max(ps.top + y + ps.bottom, 20.0);
        out.pages.push_back(std::move(page));
    };
    auto emitBand = [&](const Band& b) {
        if (stopped) return;
        BandOut o = layout.band(b);
        if (!roll && y + o.height > usable - footerHeight && y > headerBottom) {
            finishPage();
            if (int(out.pages.size()) >= kMaxPages) {
                ctx.warn(QStringLiteral("the report was cut after %1 pages").arg(kMaxPages));
                stopped = true;
                return;
            }
            ++ctx.page;
            startPage();
            o = layout.band(b);
        }
        place(std::move(o));
    };

    startPage();
    for (const Band& b : t.bands) {
        if (b.kind == BandKind::PageHeader || b.kind == BandKind::PageFooter) continue;
        if (b.kind == BandKind::Master) {
            DataSet* ds = ctx.dataset(b.dataset);
            if (!ds) {
                ctx.warn(QStringLiteral("line %1: unknown dataset %2").arg(b.line).arg(b.dataset));
                continue;
            }
            const int rows = ds->rowCount();
            int printed = 0;
            // Side by side: a row of cells is as high as its highest cell and
            // moves to the next page as a whole.
            const int columns = std::max(1, b.columns);
            const double colWidth = b.columnWidth > 0 ? b.columnWidth : ps.printableWidth() / columns;
            int col = 0;
            double rowHeight = 0;
            for (int r = 0; r < rows && !stopped; ++r) {
                ctx.setRow(ds, r);
                ctx.line = printed + 1;
                if (!b.when.isEmpty() && !b.when.value(ctx).truth()) continue;
                ++printed;
                if (columns == 1) {
                    emitBand(b);
                    continue;
                }
                BandOut o = layout.bandIn(b, colWidth);
                if (col == 0 && !roll && y + o.height > usable - footerHeight && y > headerBottom) {
                    finishPage();
                    if (int(out.pages.size()) >= kMaxPages) {
                        ctx.warn(QStringLiteral("the report was cut after %1 pages").arg(kMaxPages));
                        stopped = true;
                        break;
                    }
                    ++ctx.page;
                    startPage();
                    o = layout.bandIn(b, colWidth);
                }
                for (DrawOp& op : o.ops) {
                    op.rect.translate(ps.left + col * colWidth, ps.top + y);
                    page.ops.push_back(std::move(op));
                }
                rowHeight = std::max(rowHeight, o.height);
                if (++col == columns) {
                    y += rowHeight;
                    col = 0;
                    rowHeight = 0;
                }
            }
            if (col > 0) y += rowHeight;
            ctx.setRow(ds, -1);
            ctx.line = 0;
            continue;
        }
        if (!b.when.isEmpty() && !b.when.value(ctx).truth()) continue;
        emitBand(b);
    }
    if (!stopped) finishPage();
    return out;
}

}  // namespace

QStringList PreparedReport::texts() const {
    QStringList out;
    for (const PreparedPage& p : pages)
        for (const DrawOp& op : p.ops)
            if (op.kind == DrawOp::Kind::Text && !op.text.isEmpty()) out << op.text;
    return out;
}

namespace {

PreparedReport layoutOnce(const Template& t, const RenderSources& sources, QStringList& warnings) {
    Context ctx(sources, warnings);
    PreparedReport r = pass(t, ctx);
    if (usesPages(t)) {
        // "Page 1 of [PAGES]": a second pass once the count is known.
        ctx.pages = int(r.pages.size());
        r = pass(t, ctx);
    }
    return r;
}

// How far right of the left margin anything is drawn, mm.
double contentWidth(const PreparedReport& r, double left) {
    double right = 0;
    for (const PreparedPage& page : r.pages)
        for (const DrawOp& op : page.ops) {
            if (op.kind == DrawOp::Kind::Text && op.text.trimmed().isEmpty()) continue;
            right = std::max(right, std::max(op.rect.left(), op.rect.right()));
        }
    return right - left;
}

// Shrinks every page, its texts and lines by `s`.
void scalePages(PreparedReport& r, double s) {
    const auto scaled = [s](const QRectF& q) {
        return QRectF(q.x() * s, q.y() * s, q.width() * s, q.height() * s);
    };
    for (PreparedPage& page : r.pages) {
        page.width *= s;
        page.height *= s;
        for (DrawOp& op : page.ops) {
            op.rect = scaled(op.rect);
            op.pen *= s;
            // Rounded down: a text never needs more room than its box got.
            if (op.font.pixelSize() > 0)
                op.font.setPixelSize(std::max(1, int(std::floor(op.font.pixelSize() * s))));
        }
    }
}

constexpr double kFitToleranceMm = 0.5;

}  // namespace

PreparedReport layoutReport(const Template& t, const RenderSources& sources, QStringList& warnings) {
    // A template without bands (a missing file) is an empty report: no
    // pages, so printing it puts nothing on paper.
    if (t.bands.empty()) return PreparedReport();
    PreparedReport r = layoutOnce(t, sources, warnings);
    // Content wider than the paper (a sheet's columns on a roll) is laid out
    // as wide as it needs and shrunk to the paper's width, its margins kept:
    // nothing is cut off at the paper's edge.
    const PageSetup& paper = t.page;
    const double printable = paper.printableWidth();
    double width = contentWidth(r, paper.left);
    if (printable <= 0 || width <= printable + kFitToleranceMm) return r;
    Template wide = t;
    for (int round = 0; round < 2; ++round) {
        const double s = printable / width;
        wide.page.left = paper.left / s;
        wide.page.right = paper.right / s;
        wide.page.top = paper.top / s;
        wide.page.bottom = paper.bottom / s;
        wide.page.width = width + wide.page.left + wide.page.right;
        wide.page.height = paper.isRoll() ? 0 : paper.height / s;
        QStringList again;  // the first layout has told them
        PreparedReport fitted = layoutOnce(wide, sources, again);
        // Texts sized in percent of the width take the wider room: once more
        // when they reach further still.
        const double needed = contentWidth(fitted, wide.page.left);
        if (needed <= width + kFitToleranceMm || round == 1) {
            scalePages(fitted, printable / std::max(width, needed));
            fitted.scale = printable / std::max(width, needed);
            return fitted;
        }
        width = needed;
    }
    return r;
}

void paintPage(QPainter& p, const PreparedPage& page, double dotsPerMm) {
    p.save();
    const double s = dotsPerMm / kUnitsPerMm;
    p.scale(s, s);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const auto units = [](const QRectF& r) {
        return QRectF(r.x() * kUnitsPerMm, r.y() * kUnitsPerMm, r.width() * kUnitsPerMm,
                      r.height() * kUnitsPerMm);
    };
    for (const DrawOp& op : page.ops) {
        const QRectF r = units(op.rect);
        QPen pen(op.color, std::max(op.pen * kUnitsPerMm, 1.0), op.penStyle, Qt::FlatCap);
        switch (op.kind) {
            case DrawOp::Kind::Text:
                if (op.fill.isValid()) p.fillRect(r, op.fill);
                p.setFont(op.font);
                p.setPen(op.color);
                p.drawText(r, op.flags, op.text);
                if (op.frame) {
                    p.setPen(pen);
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(r);
                }
                break;
            case DrawOp::Kind::Line:
                p.setPen(pen);
                p.drawLine(r.topLeft(), r.bottomRight());
                break;
            case DrawOp::Kind::Box:
                p.setPen(op.pen > 0 ? pen : QPen(Qt::NoPen));
                p.setBrush(op.fill.isValid() ? QBrush(op.fill) : QBrush(Qt::NoBrush));
                p.drawRect(r);
                break;
            case DrawOp::Kind::Image: {
                QRectF target = r;
                if (!op.stretch && !op.image.isNull()) {
                    QSizeF sz = QSizeF(op.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                    double x = r.x();
                    if (op.flags & Qt::AlignHCenter) x += (r.width() - sz.width()) / 2;
                    if (op.flags & Qt::AlignRight) x += r.width() - sz.width();
                    target = QRectF(QPointF(x, r.y()), sz);
                }
                p.drawImage(target, op.image);
                break;
            }
            case DrawOp::Kind::Barcode:
                if (op.barcode) paintBarcode(p, *op.barcode, r, op.font.family(), kUnitsPerMm);
                break;
        }
    }
    p.restore();
}

}  // namespace report
