// The column layout of each grid, kept in data/dbgirdset.ini.
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

#include "platform/appdir.h"
#include "platform/gbk.h"
#include "platform/ui/grid_p.h"
#include "platform/ui/gridlayout.h"

QString DataGrid::layoutFile() { return dataDir() + QStringLiteral("/dbgirdset.ini"); }

namespace {

// Lines of the file split into [section] blocks; `begin`/`end` of the wanted section, -1 when absent.
void findSection(const QStringList& lines, const QString& section, int* begin, int* end) {
    *begin = *end = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (!(t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))) continue;
        // The next header, whatever its name, ends the wanted section. This is tested before the
        // names are compared, so if a name occurs twice the first block counts.
        if (*begin >= 0) {
            *end = i;
            return;
        }
        if (t.mid(1, t.size() - 2).trimmed().compare(section.trimmed(), Qt::CaseInsensitive) == 0) *begin = i;
    }
    // The end is exclusive, so a section that runs to the end of the file ends at the line count.
    if (*begin >= 0) *end = int(lines.size());
}

}  // namespace

// Rewrites the whole file but replaces just this grid's block; the lines of other sections go back
// as they were read.
bool GridLayout::save(const QHeaderView& h, const QStringList& fields, const QString& section) {
    const QString file = DataGrid::layoutFile();
    QStringList lines;
    if (QFileInfo::exists(file)) lines = Gbk::readLines(file);
    QStringList block;
    block << QStringLiteral("[%1]").arg(section.trimmed());
    block << QStringLiteral("Count=%1").arg(h.count());
    for (int vis = 0; vis < h.count(); ++vis) {
        // The number after "C" is the place on screen, while the size, visibility and field belong
        // to the logical column. A hidden section reports size 0, so the default width is written
        // and the column has a usable one when shown again: "C3=100,0,price" for a default of 100.
        const int c = h.logicalIndex(vis);
        // width, visible, field; the field goes last so any name reads back whole
        block << QStringLiteral("C%1=%2,%3,%4")
                     .arg(vis)
                     .arg(h.sectionSize(c) > 0 ? h.sectionSize(c) : h.defaultSectionSize())
                     .arg(h.isSectionHidden(c) ? 0 : 1)
                     .arg(fields.value(c));
    }
    int b, e;
    findSection(lines, section, &b, &e);
    if (b >= 0) {
        // The new block takes the place of the old one, so the sections keep their order in the
        // file.
        lines.erase(lines.begin() + b, lines.begin() + e);
        for (int i = 0; i < block.size(); ++i) lines.insert(b + i, block[i]);
    } else {
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
        lines << block;
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    return Gbk::writeLines(file, lines);
}

bool GridLayout::restore(QHeaderView& h, const QStringList& fields, const QString& section) {
    const QString file = DataGrid::layoutFile();
    if (!QFileInfo::exists(file)) return false;
    const QStringList lines = Gbk::readLines(file);
    int b, e;
    findSection(lines, section, &b, &e);
    if (b < 0) return false;
    struct Entry {
        int vis;
        int width;
        bool visible;
        QString field;
    };
    QList<Entry> entries;
    for (int i = b + 1; i < e; ++i) {
        const QString l = lines[i];
        if (!l.startsWith(QLatin1Char('C')) || l.startsWith(QStringLiteral("Count"))) continue;
        const int eq = int(l.indexOf(QLatin1Char('=')));
        if (eq < 0) continue;
        bool okVis = false;
        // For "C12=80,1,name" the "=" is at 3, so two characters from position 1 give 12. "C="
        // gives an empty text, fails the conversion and is skipped.
        const int vis = l.mid(1, eq - 1).toInt(&okVis);
        const QString rest = l.mid(eq + 1);
        const int c1 = int(rest.indexOf(QLatin1Char(',')));
        // Only the first two commas separate, so a field name with commas in it stays whole. A
        // line with fewer than two is dropped.
        const int c2 = c1 < 0 ? -1 : int(rest.indexOf(QLatin1Char(','), c1 + 1));
        if (!okVis || c2 < 0) continue;
        bool okW = false;
        const int width = rest.left(c1).toInt(&okW);
        if (!okW) continue;
        entries.append({vis, width, rest.mid(c1 + 1, c2 - c1 - 1).trimmed() != QStringLiteral("0"), rest.mid(c2 + 1)});
    }
    // The moves below must run from left to right, whatever order the lines have in the file.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.vis < b.vis; });
    int target = 0;
    for (const auto& en : entries) {
        int c = -1;
        for (int i = 0; i < fields.size() && c < 0; ++i)
            if (fields.at(i).compare(en.field, Qt::CaseInsensitive) == 0) c = i;
        if (c < 0) continue;  // a field the grid no longer has
        // target advances just for fields that were found, so a dropped field leaves no gap.
        // Moving a column to target shifts the ones at and after it but not those already placed;
        // columns the section does not name end up to the right.
        h.moveSection(h.visualIndex(c), target++);
        h.setSectionHidden(c, !en.visible);
        // For a hidden column the header remembers this width until the column is shown. A stored
        // width of 0 or less leaves the current one.
        if (en.width > 0) h.resizeSection(c, std::max(en.width, h.minimumSectionSize()));
    }
    return true;
}

// The names are listed in the order of cols_, which matches the header's logical indexes.
bool DataGrid::saveLayout(const QString& section) const {
    QStringList fields;
    for (const Col& c : cols_) fields << c.field;
    return GridLayout::save(*view_->horizontalHeader(), fields, section);
}

bool DataGrid::restoreLayout(const QString& section) {
    QStringList fields;
    for (const Col& c : cols_) fields << c.field;
    if (!GridLayout::restore(*view_->horizontalHeader(), fields, section)) return false;
    if (autoFit_) fitColumns();
    // The footer draws from the header's positions, which have just changed.
    footer_->update();
    return true;
}
