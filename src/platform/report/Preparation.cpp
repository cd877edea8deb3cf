/*
 * Turns a report template into prepared pages. run executes the script, then, for each template
 * page, arrange sorts the bands into page bands and blocks, each block being a master band with
 * its group headers and footers, its details and its footer. runBlock walks the master dataset,
 * opens and closes groups as their condition values change, and prints through printBand.
 * printBand moves to a new page or cuts a band that does not fit, then places its objects at m_y.
 * m_scope carries the page number, the row number and the rows held for footers to the
 * expressions; total page counts are filled in last, per numbering run.
 */
#include "platform/report/Preparation.h"

#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/TextLayout.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace report {

namespace {

// Lengths closer than this are taken as equal when checking the fit.
constexpr double tolerance = 0.001;

// An unnamed band is called by its kind in error messages.
QString bandTitle(const Band& band)
{
    return band.name.isEmpty() ? bandKindName(band.kind) : band.name;
}

// Runs `work`; an error it raises gets the name of the band or object in front.
template <typename Work> auto inContext(const QString& name, Work&& work)
{
    // Only AppError is caught and rethrown as a ReportError whose text starts with the name; the
    // work's result is passed back unchanged.
    try {
        return work();
    } catch (const AppError& error) {
        throw ReportError(QStringLiteral("%1: %2").arg(name, error.text()));
    }
}

// The values of the fields named, by upper-cased name.
QVariantMap currentRow(const ReportDataset& dataset, const QStringList& fields)
{
    // Keys are upper-cased so that a lookup in held rows can ignore case.
    QVariantMap row;
    for (const QString& field : fields)
        row.insert(field.toUpper(), dataset.value(field));
    return row;
}

} // namespace

Preparation::Preparation(Report& report) : m_report(report), m_scope(report) {}

Preparation::~Preparation() = default;

PreparedReport Preparation::run()
{
    // The script and Evaluate see the place being printed while this runs.
    struct Active
    {
        // The destructor clears both pointers on a normal return and when an error leaves run, so
        // nothing keeps pointing at m_scope once run has ended.
        Report& report;
        Active(Report& report, const ReportScope& scope) : report(report)
        {
            report.setActiveScope(&scope);
            report.scriptContext().setOutside(&scope);
        }
        ~Active()
        {
            report.setActiveScope(nullptr);
            report.scriptContext().setOutside(nullptr);
        }
    } active(m_report, m_scope);

    // The script is parsed and run once before any band, so its procedures exist when beforePrint
    // calls them.
    m_script = script::Script::parse(m_report.reportTemplate().script);
    m_script.run(m_report.scriptContext());
    for (const ReportPage& page : m_report.reportTemplate().pages)
        runPage(page);
    // Only here is the page count of each run known.
    fillTotalPages();
    return std::move(m_result);
}

void Preparation::beforePrint(const QString& procedure, const QString& owner)
{
    // An empty procedure name means nothing to call.
    if (procedure.isEmpty())
        return;
    inContext(owner, [&] { m_script.call(m_report.scriptContext(), procedure); });
}

Preparation::PageBands Preparation::arrange(const ReportPage& page)
{
    PageBands result;
    // Group headers collect here until the next MasterData band, which takes them as its own.
    std::vector<const Band*> pendingGroups;
    Block* block = nullptr;
    DetailBand* lastDetail = nullptr;
    // A second band of the same page-level kind is an error.
    auto single = [](const Band*& slot, const Band& band) {
        if (slot)
            throw ReportError(
                QStringLiteral("Бенд %1: такий бенд на сторінці вже є").arg(bandTitle(band)));
        slot = &band;
    };
    // A detail, footer or group footer with no MasterData above it is an error.
    auto needBlock = [&](const Band& band) -> Block& {
        if (!block)
            throw ReportError(
                QStringLiteral("Бенд %1: вище немає бенда MasterData").arg(bandTitle(band)));
        return *block;
    };

    for (const Band& band : page.bands) {
        switch (band.kind) {
        case BandKind::ReportTitle:
            single(result.title, band);
            break;
        case BandKind::PageHeader:
            single(result.pageHeader, band);
            break;
        case BandKind::PageFooter:
            single(result.pageFooter, band);
            break;
        case BandKind::Summary:
            single(result.summary, band);
            break;
        case BandKind::GroupHeader:
            pendingGroups.push_back(&band);
            break;
        case BandKind::MasterData:
            block = &result.blocks.emplace_back();
            block->master = &band;
            block->groupHeaders = std::move(pendingGroups);
            // One footer slot per header, null until a GroupFooter fills it.
            block->groupFooters.assign(block->groupHeaders.size(), nullptr);
            pendingGroups.clear();
            // A Footer after a new master belongs to that block rather than to a detail of the
            // previous block.
            lastDetail = nullptr;
            break;
        case BandKind::DetailData:
            lastDetail = &needBlock(band).details.emplace_back(DetailBand{&band, nullptr});
            break;
        case BandKind::GroupFooter: {
            Block& owner = needBlock(band);
            // Footers close the groups from the innermost outwards.
            const auto open =
                std::find(owner.groupFooters.rbegin(), owner.groupFooters.rend(), nullptr);
            if (open == owner.groupFooters.rend())
                throw ReportError(QStringLiteral("Бенд %1: для нього немає заголовка групи")
                                      .arg(bandTitle(band)));
            *open = &band;
            break;
        }
        case BandKind::Footer:
            // A Footer goes to the latest detail if it has none yet, else to the block, and a
            // further one is an error.
            if (lastDetail && !lastDetail->footer)
                lastDetail->footer = &band;
            else if (!needBlock(band).footer)
                block->footer = &band;
            else
                throw ReportError(
                    QStringLiteral("Бенд %1: у даних уже є підсумок").arg(bandTitle(band)));
            break;
        }
    }
    // Group headers left after the last MasterData have no block to belong to.
    if (!pendingGroups.empty())
        throw ReportError(QStringLiteral("Бенд %1: нижче немає бенда MasterData")
                              .arg(bandTitle(*pendingGroups.front())));
    return result;
}

void Preparation::runPage(const ReportPage& page)
{
    const PageBands bands = arrange(page);
    if (page.resetPageNumbers) {
        m_scope.page = 0;
        // A new run is recorded only when pages were added since the last recorded start, so two
        // resets with no page between them make one run.
        if (m_result.pages.size() != m_numberingStarts.back())
            m_numberingStarts.push_back(m_result.pages.size());
    }
    m_page = &page;
    // m_bands points at this local and is cleared at the end of the page.
    m_bands = &bands;
    startPage(true);
    for (const Block& block : bands.blocks)
        runBlock(block);
    if (bands.summary)
        printBand(*bands.summary);
    // The last sheet of this template page gets its page footer.
    finishPage();
    m_bands = nullptr;
}

ReportDataset* Preparation::datasetOf(const Band& band) const
{
    // No dataset name means the band prints once; a name the report does not know is an error.
    if (band.dataset.isEmpty())
        return nullptr;
    ReportDataset* dataset = m_report.dataset(band.dataset);
    if (!dataset)
        throw ReportError(
            QStringLiteral("Бенд %1: немає набору даних %2").arg(bandTitle(band), band.dataset));
    return dataset;
}

void Preparation::holdRow(const ReportDataset& dataset)
{
    m_scope.heldRows.insert(dataset.name().toUpper(), currentRow(dataset, namedFields(dataset)));
}

// A footer prints after its dataset moved on, from the row left behind; only
// the fields the template names (Dataset.Field or Dataset."Field", in a text,
// a condition, a variable or the script) can be read there, so only those
// are kept.
const QStringList& Preparation::namedFields(const ReportDataset& dataset)
{
    // Each dataset's named fields are found once and kept under its upper-cased name.
    const QString key = dataset.name().toUpper();
    auto found = m_namedFields.constFind(key);
    if (found != m_namedFields.cend())
        return *found;
    const ReportTemplate& report = m_report.reportTemplate();
    QStringList texts{report.script};
    for (const ReportVariable& variable : report.variables)
        texts.append(variable.expression);
    for (const ReportPage& page : report.pages)
        for (const Band& band : page.bands) {
            texts.append(band.condition);
            for (const ReportObject& object : band.objects)
                if (const auto* text = std::get_if<TextObject>(&object))
                    texts.append(text->text);
        }
    // The dataset name must not follow a word character or a dot, then comes a dot with optional
    // spaces, then a quoted or bare field: both Orders.Total and Orders . "Unit price" match.
    const QRegularExpression reference(
        QStringLiteral("(?<![\\w.])%1\\s*\\.\\s*(?:\"([^\"]*)\"|(\\w+))")
            .arg(QRegularExpression::escape(dataset.name())),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QSet<QString> named;
    for (const QString& text : std::as_const(texts))
        for (const QRegularExpressionMatch& match : reference.globalMatch(text))
            named.insert((match.hasCaptured(1) ? match.captured(1) : match.captured(2)).toUpper());
    QStringList fields;
    // Keeps the dataset's own spelling and field order; names that are not fields of the dataset
    // are dropped.
    for (const QString& field : dataset.fieldNames())
        if (named.contains(field.toUpper()))
            fields.append(field);
    return *m_namedFields.insert(key, fields);
}

void Preparation::releaseRow(const ReportDataset& dataset)
{
    m_scope.heldRows.remove(dataset.name().toUpper());
}

void Preparation::runBlock(const Block& block)
{
    ReportDataset* dataset = datasetOf(*block.master);
    if (!dataset) {
        // A data band without a dataset prints once.
        openGroups(block, 0);
        // A band printed once counts as row 1.
        m_scope.line = 1;
        printBand(*block.master);
        for (const DetailBand& detail : block.details)
            runDetail(detail);
        closeGroups(block, 0);
        if (block.footer)
            printBand(*block.footer);
        return;
    }

    PositionGuard position(*dataset);
    const std::size_t groups = block.groupHeaders.size();
    // The row left behind is kept only for footers, which print after the move.
    const bool footers =
        block.footer || std::any_of(block.groupFooters.begin(), block.groupFooters.end(),
                                    [](const Band* footer) { return footer != nullptr; });
    std::vector<QVariant> current(groups);
    QVariantMap previous;
    int line = 0;
    for (dataset->first(); !dataset->eof(); dataset->next()) {
        std::vector<QVariant> values(groups);
        for (std::size_t i = 0; i < groups; ++i) {
            const Band& header = *block.groupHeaders[i];
            // Each header's condition is parsed once and cached by band, then evaluated on the
            // current row.
            values[i] = inContext(bandTitle(header), [&] {
                auto& condition = m_conditions[&header];
                if (condition.isEmpty())
                    condition = script::Expression::parse(header.condition);
                return condition.evaluate(m_scope);
            });
        }
        // changed becomes the first group, outermost first, whose value differs: after [A, 2] the
        // values [A, 1] give 1, so only the inner group closes and reopens.
        std::size_t changed = 0;
        if (line > 0) {
            while (changed < groups && values[changed] == current[changed])
                ++changed;
            if (changed < groups) {
                // The new row is already current, so the previous row is held for the footers to
                // read the last row of the closing groups.
                m_scope.heldRows.insert(dataset->name().toUpper(), previous);
                closeGroups(block, changed);
                releaseRow(*dataset);
            }
        }
        current = values;
        // The first row opens every group.
        openGroups(block, line > 0 ? changed : 0);

        m_scope.line = ++line;
        printBand(*block.master);
        for (const DetailBand& detail : block.details)
            runDetail(detail);
        // Puts the master's row number back after the details, before the next row's conditions
        // are evaluated.
        m_scope.line = line;
        if (footers)
            previous = currentRow(*dataset, namedFields(*dataset));
    }
    // An empty dataset prints no headers, no group footers and no block footer.
    if (line == 0)
        return;
    // All groups close and the block footer prints from the last row, which is then released.
    m_scope.heldRows.insert(dataset->name().toUpper(), previous);
    closeGroups(block, 0);
    if (block.footer)
        printBand(*block.footer);
    releaseRow(*dataset);
}

void Preparation::runDetail(const DetailBand& detail)
{
    ReportDataset* dataset = datasetOf(*detail.band);
    // The master's row number is saved so the detail's own numbering does not reach the master's
    // next bands.
    const int masterLine = m_scope.line;
    if (!dataset) {
        m_scope.line = 1;
        printBand(*detail.band);
        if (detail.footer)
            printBand(*detail.footer);
        m_scope.line = masterLine;
        return;
    }
    PositionGuard position(*dataset);
    int line = 0;
    QVariantMap previous;
    for (dataset->first(); !dataset->eof(); dataset->next()) {
        m_scope.line = ++line;
        printBand(*detail.band);
        if (detail.footer)
            previous = currentRow(*dataset, namedFields(*dataset));
    }
    // A detail footer prints only when the detail had at least one row.
    if (line > 0 && detail.footer) {
        m_scope.heldRows.insert(dataset->name().toUpper(), previous);
        printBand(*detail.footer);
        releaseRow(*dataset);
    }
    m_scope.line = masterLine;
}

void Preparation::openGroups(const Block& block, std::size_t from)
{
    // Index 0 is the outermost group, so headers open from the outside in.
    for (std::size_t i = from; i < block.groupHeaders.size(); ++i)
        printBand(*block.groupHeaders[i]);
}

void Preparation::closeGroups(const Block& block, std::size_t downTo)
{
    // Footers close from the innermost down to `downTo`: with three groups and downTo 1, slot 2
    // prints, then slot 1.
    for (std::size_t i = block.groupFooters.size(); i > downTo; --i)
        if (const Band* footer = block.groupFooters[i - 1])
            printBand(*footer);
}

void Preparation::startPage(bool first)
{
    const PageSettings& settings = m_page->settings;
    // Each new sheet advances the page number that Page# reads.
    m_result.pages.push_back({settings.paperSize(), {}});
    ++m_scope.page;
    const QRectF area = settings.printableArea();
    m_y = area.top();
    // The room for the page footer is kept free at the bottom of every sheet.
    m_limit = area.bottom() - (m_bands->pageFooter ? m_bands->pageFooter->height : 0);
    m_pageHasData = false;
    // The title prints only on the first sheet of the template page, before the page header.
    if (first && m_bands->title)
        printBand(*m_bands->title);
    if (m_bands->pageHeader && (!first || m_bands->pageHeader->printOnFirstPage)) {
        // m_inPageBand keeps the page header from causing page breaks and from counting as data.
        m_inPageBand = true;
        printBand(*m_bands->pageHeader);
        m_inPageBand = false;
    }
}

void Preparation::finishPage()
{
    if (!m_bands->pageFooter)
        return;
    m_inPageBand = true;
    double height = 0;
    std::vector<ReportObject> objects = evaluateObjects(*m_bands->pageFooter, height);
    // The page footer is placed by its evaluated height against the bottom of the printable area,
    // wherever m_y stands.
    m_y = m_page->settings.printableArea().bottom() - height;
    place(std::move(objects), sourcesOf(*m_bands->pageFooter));
    m_inPageBand = false;
}

void Preparation::printBand(const Band& band)
{
    // A new page is forced only when this sheet already has data, so a band that starts a sheet
    // does not leave an empty one behind.
    if (band.startNewPage && m_pageHasData && !m_inPageBand) {
        finishPage();
        startPage();
    }
    double height = 0;
    std::vector<ReportObject> objects = evaluateObjects(band, height);
    std::vector<const ReportObject*> sources = sourcesOf(band);
    // A band that does not fit moves whole to a new sheet; on a sheet with no data yet it is cut
    // instead by the loop below.
    if (!m_inPageBand && m_pageHasData && m_y + height > m_limit + tolerance) {
        finishPage();
        startPage();
        // The band was evaluated under the old page number.
        refreshPageNumbers(band, objects);
    }
    // A band taller than a whole page is cut into pieces that fill the pages.
    while (!m_inPageBand && m_y + height > m_limit + tolerance) {
        const double room = m_limit - m_y;
        // The part below the cut; cutObjects raises it when a tail reaches lower.
        double restHeight = height - room;
        std::vector<ReportObject> head;
        std::vector<const ReportObject*> headSources, restSources;
        std::vector<ReportObject> rest =
            cutObjects(objects, sources, room, head, headSources, restSources, restHeight);
        // When cutting did not shorten the band, the loop stops instead of starting sheet after
        // sheet.
        if (restHeight >= height - tolerance)
            break; // nothing could be cut: let it run over the page
        place(std::move(head), headSources);
        objects = std::move(rest);
        sources = std::move(restSources);
        height = restHeight;
        finishPage();
        startPage();
    }
    place(std::move(objects), sources);
    // m_y moves after placing, because place uses it as the band's origin.
    m_y += height;
    if (!m_inPageBand)
        m_pageHasData = true;
}

std::vector<const ReportObject*> Preparation::sourcesOf(const Band& band)
{
    std::vector<const ReportObject*> sources;
    sources.reserve(band.objects.size());
    for (const ReportObject& object : band.objects)
        sources.push_back(&object);
    return sources;
}

// The band was worked out before it moved to the new page.
void Preparation::refreshPageNumbers(const Band& band, std::vector<ReportObject>& objects)
{
    // The evaluated objects line up one to one with the band's objects, and only texts that
    // contain Page# are evaluated again; their heights stay as first worked out.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto* source = std::get_if<TextObject>(&band.objects[i]);
        if (source && source->text.contains(systemNames::page, Qt::CaseInsensitive))
            std::get<TextObject>(objects[i]).text = evaluateText(*source);
    }
}

// Each object goes on the page as where it lies and its text, its look
// shared with the other copies of its template object.
void Preparation::place(std::vector<ReportObject> objects,
                        const std::vector<const ReportObject*>& sources)
{
    // Object rectangles are relative to the band; the band starts at the left margin and at m_y.
    const QPointF origin(m_page->settings.leftMargin, m_y);
    PageObjects& page = m_result.pages.back().objects;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        ReportObject& object = objects[i];
        // One shared copy per template object is made on its first use and reused for every later
        // copy.
        auto& shared = m_looks[sources[i]];
        if (!shared)
            shared = std::make_shared<const ReportObject>(*sources[i]);
        auto* text = std::get_if<TextObject>(&object);
        page.place(shared, base(object).rect.translated(origin),
                   text ? std::move(text->text) : QString());
    }
}

std::vector<ReportObject> Preparation::cutObjects(const std::vector<ReportObject>& objects,
                                                  const std::vector<const ReportObject*>& sources,
                                                  double room, std::vector<ReportObject>& head,
                                                  std::vector<const ReportObject*>& headSources,
                                                  std::vector<const ReportObject*>& restSources,
                                                  double& restHeight)
{
    std::vector<ReportObject> rest;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        ReportObject object = objects[i];
        QRectF& rect = base(object).rect;
        // An object that ends above the cut goes whole to this sheet.
        if (rect.bottom() <= room + tolerance) {
            head.push_back(std::move(object));
            headSources.push_back(sources[i]);
            continue;
        }
        ReportObject tail = object;
        QRectF& tailRect = base(tail).rect;
        // The tail's top is measured from the next sheet's band top: with room 40 and an object
        // from 30 to 70, the tail runs from 0 to 30.
        tailRect.setTop(std::max(0.0, rect.top() - room));
        tailRect.setHeight(rect.bottom() - room - tailRect.top());
        // An object that starts above the cut is split: a text keeps the lines that fit, other
        // objects are clipped at the cut, and a picture is not placed on this sheet at all.
        if (rect.top() < room - tolerance) {
            if (auto* text = std::get_if<TextObject>(&object)) {
                // The lines that fit stay; the others go on from the next page.
                const qsizetype cut = layout::fittingLength(*text, room - rect.top());
                auto& tailText = std::get<TextObject>(tail);
                tailText.text = text->text.mid(cut);
                // Only the part that stays is trimmed; the tail keeps its text as cut.
                text->text = text->text.left(cut).trimmed();
                if (tailText.stretch == StretchMode::Actual)
                    tailRect.setHeight(std::max(tailRect.height(), layout::textHeight(tailText)));
                rect.setBottom(room);
                head.push_back(std::move(object));
                headSources.push_back(sources[i]);
            } else if (!std::holds_alternative<PictureObject>(object)) {
                rect.setBottom(room);
                head.push_back(std::move(object));
                headSources.push_back(sources[i]);
            }
        }
        // The rest is as high as its lowest tail.
        restHeight = std::max(restHeight, tailRect.bottom());
        rest.push_back(std::move(tail));
        restSources.push_back(sources[i]);
    }
    for (ReportObject& object : rest)
        if (base(object).stretch == StretchMode::MaxHeight)
            base(object).rect.setBottom(restHeight);
    return rest;
}

std::vector<ReportObject> Preparation::evaluateObjects(const Band& band, double& height)
{
    // The band's procedure runs first and each object's procedure runs before that object's text
    // is evaluated.
    beforePrint(band.onBeforePrint, bandTitle(band));
    // Works on a copy; the template band stays as designed for the next row.
    std::vector<ReportObject> objects = band.objects;
    height = band.height;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const ObjectBase& source = base(band.objects[i]);
        beforePrint(source.onBeforePrint, source.name);
        auto* text = std::get_if<TextObject>(&objects[i]);
        if (!text)
            continue;
        const auto& sourceText = std::get<TextObject>(band.objects[i]);
        text->text = evaluateText(sourceText);
        if (text->stretch == StretchMode::Actual)
            text->rect.setHeight(std::max(text->rect.height(), textHeight(sourceText, *text)));
    }
    // Shifting needs the grown heights, so it comes after every text is evaluated.
    shiftBelowGrown(band.objects, objects);
    // A stretching band grows to its lowest object's bottom.
    if (band.stretch)
        for (const ReportObject& object : objects) {
            height = std::max(height, base(object).rect.bottom());
            // A table cell makes its row as high as its own lines need.
            const auto* text = std::get_if<TextObject>(&object);
            if (text && text->stretch == StretchMode::MaxHeight)
                height = std::max(height, text->rect.top() + layout::textHeight(*text));
        }
    for (ReportObject& object : objects)
        if (base(object).stretch == StretchMode::MaxHeight)
            base(object).rect.setBottom(std::max(base(object).rect.bottom(), height));
    return objects;
}

// The same text of the same object lays out to the same height: a data
// band's texts repeat from row to row.
double Preparation::textHeight(const TextObject& source, const TextObject& text)
{
    constexpr qsizetype kept = 65536; // heights, before the oldest are forgotten
    // The key is the template object together with the evaluated text.
    const QPair<const TextObject*, QString> key(&source, text.text);
    auto found = m_heights.constFind(key);
    if (found != m_heights.cend())
        return *found;
    // When the cache is full it is cleared whole rather than dropping single entries.
    if (m_heights.size() >= kept)
        m_heights.clear();
    return *m_heights.insert(key, layout::textHeight(text));
}

// An object that stands under a grown text (below its bottom as designed)
// moves down by as much as that text grew, and by as much as the text itself
// was moved, so that the lines of a long text do not run over what is printed
// under it. Objects beside it move too: a caption keeps to its value's line.
void Preparation::shiftBelowGrown(const std::vector<ReportObject>& designed,
                                  std::vector<ReportObject>& objects)
{
    const std::size_t count = objects.size();
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = i;
    // Objects are visited by designed top; the stable sort keeps template order for equal tops.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return base(designed[a]).rect.top() < base(designed[b]).rect.top();
    });
    std::vector<double> shift(count, 0.0);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = order[k];
        const QRectF& rect = base(designed[i]).rect;
        for (std::size_t m = 0; m < k; ++m) {
            const std::size_t j = order[m];
            const QRectF& above = base(designed[j]).rect;
            const double grown = base(objects[j]).rect.height() - above.height();
            // An object counts as above when its designed bottom is at or over this top; this
            // object then moves by the largest growth plus own shift among them: if A from 0 to 10
            // grows to 25, B at 12 moves 15, and C under B moves 15 too.
            const bool under = above.bottom() <= rect.top() + tolerance;
            if (under && grown + shift[j] > shift[i])
                shift[i] = grown + shift[j];
        }
        if (shift[i] > tolerance)
            base(objects[i]).rect.translate(0, shift[i]);
    }
}

QString Preparation::evaluateText(const TextObject& text)
{
    // Unnamed text objects are called "Text" in error messages.
    const QString name = text.name.isEmpty() ? QStringLiteral("Text") : text.name;
    return inContext(name, [&] {
        // Each template text is compiled once and reused for every copy.
        auto found = m_texts.find(&text);
        if (found == m_texts.end())
            found = m_texts.insert(&text, MemoText::compile(text.text));
        // Memo fields written on Windows break lines with "\r\n".
        return found->evaluate(m_scope, text.displayFormat)
            .replace(QLatin1String("\r\n"), QLatin1String("\n"));
    });
}

// Each run of pages gets its own count.
void Preparation::fillTotalPages()
{
    std::vector<PreparedPage>& pages = m_result.pages;
    for (std::size_t run = 0; run < m_numberingStarts.size(); ++run) {
        // A run covers its start up to the next start: with starts 0 and 3 and five pages, the
        // first run counts 3 and the second 2.
        const std::size_t begin = m_numberingStarts[run];
        const std::size_t end =
            run + 1 < m_numberingStarts.size() ? m_numberingStarts[run + 1] : pages.size();
        const QString total = QString::number(end - begin);
        for (std::size_t page = begin; page < end; ++page)
            pages[page].objects.replaceInTexts(ReportScope::totalPagesMark(), total);
    }
}

} // namespace report
