#include "logbookwindow/LogbookWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "logbook/FlightList.h"
#include "logbook/FlightText.h"
#include "logbook/MonthHours.h"
#include "logbookwindow/FlightDetailsPane.h"
#include "logbookwindow/FlightTableModel.h"
#include "logbookwindow/StatisticsPage.h"
#include "map/OnlineMapStore.h"
#include "map/OnlineTiles.h"
#include "map/TileCache.h"
#include "session/BookKeeper.h"
#include "windowkit/AppContext.h"

namespace qr::logbookwindow {

namespace {

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// A label that names the control after it, with its mnemonic.
QLabel* labelFor(const QString& caption, QWidget* control, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setBuddy(control);
    return label;
}

QComboBox* filterBox(const char* name, const QString& accessibleName, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// The choices of a filter: "all" first (no data), then each entry with its data; the one
// chosen before stays chosen while it is there.
void refill(QComboBox& box, const QString& all,
            const std::vector<std::pair<QString, QString>>& entries) {
    const QVariant chosen = box.currentData();
    const QSignalBlocker quiet(&box);
    box.clear();
    box.addItem(all);
    for (const auto& [caption, data] : entries) box.addItem(caption, data);
    const int again = chosen.isValid() ? box.findData(chosen) : -1;
    box.setCurrentIndex(again >= 0 ? again : 0);
}

// Column widths that fit their usual texts, without measuring every row.
constexpr int kColumnWidths[FlightTableModel::kFileColumn + 1] = {48, 88,  80, 150, 130, 56,
                                                                  72, 130, 64, 72,  180, 72};

}  // namespace

LogbookWindow::LogbookWindow(AppContext& context, BookKeeper& keeper, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(context), keeper_(keeper) {
    setObjectName("Flugbuch");
    setWindowTitle(QStringLiteral("Flugbuch"));
    setAccessibleName(QStringLiteral("Flugbuch"));
    resize(1180, 800);
    createControls();
    connectControls();
    useOnlineMapSetting();
    refresh();
}

LogbookWindow::~LogbookWindow() {
    // The work in the background goes before the controls it reports to.
    job_.reset();
}

void LogbookWindow::createControls() {
    importButton_ = new QPushButton(QStringLiteral("Ordner &importieren…"), this);
    importButton_->setObjectName("OrdnerImportieren");
    importButton_->setToolTip(
        QStringLiteral("Jede IGC-Datei eines Ordners und seiner Unterordner ins Flugbuch"));
    saveAllButton_ = new QPushButton(QStringLiteral("Alle neuen Flüge &speichern"), this);
    saveAllButton_->setObjectName("AlleNeuenFluegeSpeichern");
    saveAllButton_->setToolTip(
        QStringLiteral("Jeden Flug des neuesten Downloads, der im Zielordner noch nicht steht, "
                       "als signierte IGC-Datei schreiben"));
    exportButton_ = new QPushButton(QStringLiteral("&Exportieren…"), this);
    exportButton_->setObjectName("Exportieren");
    exportButton_->setToolTip(
        QStringLiteral("Die gewählten Flüge als KML-Datei für Google Earth oder als GPX-Datei"));
    onlineMap_ = new QCheckBox(QString::fromUtf8(map::kOnlineMapLabel), this);
    onlineMap_->setObjectName("OnlineKarte");
    onlineMap_->setToolTip(
        QStringLiteral("Kartenkacheln aus dem Netz laden und zwischenspeichern; aus: die Karte "
                       "fragt nichts im Netz an"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(importButton_);
    buttons->addWidget(saveAllButton_);
    buttons->addWidget(exportButton_);
    buttons->addStretch(1);
    buttons->addWidget(onlineMap_);

    auto* progressRow = new QWidget(this);
    progressRow->setObjectName("Fortschritt");
    progressBar_ = new QProgressBar(progressRow);
    progressBar_->setObjectName("FortschrittsBalken");
    progressBar_->setAccessibleName(QStringLiteral("Fortschritt"));
    progressText_ = new QLabel(progressRow);
    progressText_->setObjectName("FortschrittsText");
    cancelButton_ = new QPushButton(QStringLiteral("&Abbrechen"), progressRow);
    cancelButton_->setObjectName("Abbrechen");
    auto* progressLayout = new QHBoxLayout(progressRow);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addWidget(progressBar_, 1);
    progressLayout->addWidget(progressText_);
    progressLayout->addWidget(cancelButton_);
    progressRow->hide();

    report_ = new QPlainTextEdit(this);
    report_->setObjectName("Bericht");
    report_->setAccessibleName(QStringLiteral("Bericht"));
    report_->setReadOnly(true);
    report_->setMaximumHeight(90);
    report_->hide();

    unnamedBox_ = new QGroupBox(QStringLiteral("Neue Flüge von Startplätzen ohne Namen"), this);
    unnamedBox_->setObjectName("StartplaetzeOhneNamen");
    auto* prompt = new QLabel(
        QStringLiteral("Der letzte Download hat Flüge von Startplätzen, die noch keinen Namen "
                       "haben (oder nur den Vorschlag aus dem IGC-Header). Wie heißt der "
                       "Startplatz? Der Name gilt für jeden Flug, der dort startete."),
        unnamedBox_);
    prompt->setWordWrap(true);
    unnamedList_ = new QListWidget(unnamedBox_);
    unnamedList_->setObjectName("FluegeOhneStartplatz");
    unnamedList_->setAccessibleName(QStringLiteral("Flüge von Startplätzen ohne Namen"));
    unnamedList_->setMaximumHeight(80);
    launchName_ = new QLineEdit(unnamedBox_);
    launchName_->setObjectName("NameDesStartplatzes");
    launchName_->setAccessibleName(QStringLiteral("Name des Startplatzes"));
    nameButton_ = new QPushButton(QStringLiteral("Startplatz &benennen"), unnamedBox_);
    nameButton_->setObjectName("StartplatzBenennen");
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(
        labelFor(QStringLiteral("&Name des Startplatzes:"), launchName_, unnamedBox_));
    nameRow->addWidget(launchName_, 1);
    nameRow->addWidget(nameButton_);
    auto* unnamedLayout = new QVBoxLayout(unnamedBox_);
    unnamedLayout->addWidget(prompt);
    unnamedLayout->addWidget(unnamedList_);
    unnamedLayout->addLayout(nameRow);
    unnamedBox_->hide();

    auto* flightsPage = new QWidget(this);
    flightsPage->setObjectName("Fluege");
    yearFilter_ = filterBox("FilterJahr", QStringLiteral("Jahr"), flightsPage);
    gliderFilter_ = filterBox("FilterFluggeraet", QStringLiteral("Fluggerät"), flightsPage);
    siteFilter_ = filterBox("FilterStartplatz", QStringLiteral("Startplatz"), flightsPage);
    search_ = new QLineEdit(flightsPage);
    search_->setObjectName("Suche");
    search_->setAccessibleName(QStringLiteral("Suche"));
    search_->setPlaceholderText(QStringLiteral("Datum, Startplatz, Fluggerät, Kommentar …"));
    search_->setClearButtonEnabled(true);
    auto* filters = new QHBoxLayout;
    filters->addWidget(labelFor(QStringLiteral("&Jahr:"), yearFilter_, flightsPage));
    filters->addWidget(yearFilter_);
    filters->addWidget(labelFor(QStringLiteral("Flu&ggerät:"), gliderFilter_, flightsPage));
    filters->addWidget(gliderFilter_);
    filters->addWidget(labelFor(QStringLiteral("Start&platz:"), siteFilter_, flightsPage));
    filters->addWidget(siteFilter_);
    filters->addWidget(labelFor(QStringLiteral("Su&che:"), search_, flightsPage));
    filters->addWidget(search_, 1);

    model_ = new FlightTableModel(this);
    table_ = new QTableView(flightsPage);
    table_->setObjectName("FlugTabelle");
    table_->setAccessibleName(QStringLiteral("Flüge"));
    table_->setModel(model_);
    table_->setSortingEnabled(true);
    table_->sortByColumn(static_cast<int>(logbook::text::FlightColumn::Date), Qt::AscendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setAlternatingRowColors(true);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 0; c <= FlightTableModel::kFileColumn; ++c)
        table_->setColumnWidth(c, kColumnWidths[c]);
    totals_ = new QLabel(flightsPage);
    totals_->setObjectName("Summenzeile");
    totals_->setAccessibleName(QStringLiteral("Summe der gezeigten Flüge"));
    totals_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = totals_->font();
    bold.setBold(true);
    totals_->setFont(bold);

    auto* listPart = new QWidget(flightsPage);
    auto* listLayout = new QVBoxLayout(listPart);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(table_, 1);
    listLayout->addWidget(totals_);
    details_ = new FlightDetailsPane(context_, keeper_, flightsPage);
    auto* split = new QSplitter(Qt::Vertical, flightsPage);
    split->setObjectName("Teilung");
    split->addWidget(listPart);
    split->addWidget(details_);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    auto* flightsLayout = new QVBoxLayout(flightsPage);
    flightsLayout->addLayout(filters);
    flightsLayout->addWidget(split, 1);

    statistics_ = new StatisticsPage(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("Seiten");
    tabs_->addTab(flightsPage, QStringLiteral("&Flüge"));
    tabs_->addTab(statistics_, QStringLiteral("S&tatistik"));

    status_ = new QLabel(this);
    status_->setObjectName("Meldung");
    status_->setAccessibleName(QStringLiteral("Meldung"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(progressRow);
    layout->addWidget(report_);
    layout->addWidget(unnamedBox_);
    layout->addWidget(tabs_, 1);
    layout->addWidget(status_);
}

void LogbookWindow::connectControls() {
    const auto on = [this](auto* sender, auto signal, void (LogbookWindow::*handler)()) {
        connect(sender, signal, this, guarded(context_, [this, handler] { (this->*handler)(); }));
    };
    on(importButton_, &QPushButton::clicked, &LogbookWindow::importFolder);
    on(saveAllButton_, &QPushButton::clicked, &LogbookWindow::saveNewFlights);
    on(exportButton_, &QPushButton::clicked, &LogbookWindow::exportSelected);
    on(cancelButton_, &QPushButton::clicked, &LogbookWindow::cancelJob);
    on(nameButton_, &QPushButton::clicked, &LogbookWindow::nameLaunch);
    connect(launchName_, &QLineEdit::returnPressed, nameButton_, &QPushButton::click);
    connect(onlineMap_, &QCheckBox::toggled, this,
            guarded(context_, [this](bool on) { setOnlineMap(on); }));
    for (QComboBox* box : {yearFilter_, gliderFilter_, siteFilter_})
        connect(box, &QComboBox::currentIndexChanged, this,
                guarded(context_, [this] { loadFlights(); }));
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& search) {
        model_->setSearch(search);
        showTotals();
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { selectionChanged(); });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            guarded(context_, [this] { selectionChanged(); }));
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded(context_, [this] { selectionChanged(); }));
    connect(unnamedList_, &QListWidget::currentRowChanged, this, [this](int row) {
        // A suggestion is offered as the name, to be confirmed or changed.
        const QListWidgetItem* item = row >= 0 ? unnamedList_->item(row) : nullptr;
        launchName_->setText(item ? item->data(Qt::UserRole + 1).toString() : QString());
    });
    connect(details_, &FlightDetailsPane::edited, this, guarded(context_, [this] { refresh(); }));
    connect(&keeper_, &BookKeeper::changed, this, guarded(context_, [this] {
        if (!jobRunning()) refresh();
    }));
    connect(&keeper_, &BookKeeper::unnamedLaunchesChanged, this,
            guarded(context_, [this] { showUnnamedLaunches(); }));
    connect(&keeper_, &BookKeeper::failed, this, &LogbookWindow::setStatus);
}

void LogbookWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    emit closed();
}

void LogbookWindow::setStatus(const QString& text) {
    status_->setText(text);
}

void LogbookWindow::refresh() {
    try {
        fillFilters();
        loadFlights();
        details_->refresh();
        statistics_->refresh(keeper_.book());
        showUnnamedLaunches();
    } catch (const logbook::LogbookError& e) {
        // A book that cannot be opened leaves the window empty and says why.
        model_->setFlights({}, {});
        showTotals();
        setStatus(BookKeeper::failureText(e.what()));
    }
}

void LogbookWindow::fillFilters() {
    logbook::Logbook& book = keeper_.book();
    std::vector<std::pair<QString, QString>> years, gliders, sites;
    for (const int year : logbook::yearsOf(book.statistics(logbook::GroupBy::Year)))
        years.emplace_back(QString::number(year), QString::number(year));
    for (const logbook::GliderRow& g : book.gliders())
        if (g.flights > 0) gliders.emplace_back(text(g.name), QString::number(g.id));
    for (const logbook::SiteRow& s : book.sites())
        if (s.flights > 0)
            sites.emplace_back(
                text(s.name + (s.origin == logbook::SiteOrigin::Suggestion ? " (Vorschlag)" : "")),
                QString::number(s.id));
    refill(*yearFilter_, QStringLiteral("Alle Jahre"), years);
    refill(*gliderFilter_, QStringLiteral("Alle Fluggeräte"), gliders);
    refill(*siteFilter_, QStringLiteral("Alle Startplätze"), sites);
}

void LogbookWindow::loadFlights() {
    logbook::Logbook& book = keeper_.book();
    logbook::ListFilter filter;
    if (yearFilter_->currentData().isValid()) filter.year = yearFilter_->currentData().toInt();
    if (gliderFilter_->currentData().isValid())
        filter.glider = gliderFilter_->currentData().toString().toStdString();
    if (siteFilter_->currentData().isValid())
        filter.site = siteFilter_->currentData().toString().toStdString();
    const std::vector<std::int64_t> selected = selectedFlights();
    const std::optional<std::int64_t> current = details_->flight();
    model_->setFlights(book.flights(filter), book.flightsWithFile());
    std::vector<std::int64_t> again = selected;
    if (current) {
        std::erase(again, *current);
        again.insert(again.begin(), *current);
    }
    selectFlights(again);
    showTotals();
}

void LogbookWindow::showTotals() {
    totals_->setText(QStringLiteral("Summe: ") +
                     text(logbook::totalsText(model_->list().totals())));
}

void LogbookWindow::selectFlights(const std::vector<std::int64_t>& flights) {
    QItemSelection selection;
    std::optional<int> first;
    for (const std::int64_t flight : flights)
        if (const auto row = model_->rowOf(flight)) {
            selection.select(model_->index(*row, 0),
                             model_->index(*row, FlightTableModel::kFileColumn));
            if (!first) first = *row;
        }
    QItemSelectionModel& selectionModel = *table_->selectionModel();
    if (first)
        selectionModel.setCurrentIndex(model_->index(*first, 0), QItemSelectionModel::NoUpdate);
    selectionModel.select(selection, QItemSelectionModel::ClearAndSelect);
    if (first) table_->scrollTo(model_->index(*first, 0));
    selectionChanged();
}

std::vector<std::int64_t> LogbookWindow::selectedFlights() const {
    std::vector<std::int64_t> flights;
    for (const QModelIndex& row : table_->selectionModel()->selectedRows())
        flights.push_back(model_->flightAt(row.row()));
    return flights;
}

void LogbookWindow::selectionChanged() {
    const QModelIndex current = table_->selectionModel()->currentIndex();
    const bool selected =
        current.isValid() && table_->selectionModel()->isRowSelected(current.row(), QModelIndex());
    std::optional<std::int64_t> flight;
    if (selected)
        flight = model_->flightAt(current.row());
    else if (const auto rows = table_->selectionModel()->selectedRows(); !rows.isEmpty())
        flight = model_->flightAt(rows.front().row());
    if (flight != details_->flight()) details_->showFlight(flight);
    exportButton_->setEnabled(!jobRunning() && table_->selectionModel()->hasSelection());
}

void LogbookWindow::showUnnamedLaunches() {
    logbook::Logbook& book = keeper_.book();
    const QString chosen = launchName_->text();
    unnamedList_->clear();
    for (const std::int64_t id : keeper_.unnamedLaunches()) {
        const auto flight = book.flight(id);
        if (!flight) continue;
        auto* item = new QListWidgetItem(
            text("Flug " + std::to_string(id) + ": " + logbook::text::flightLabel(*flight)),
            unnamedList_);
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(id));
        item->setData(Qt::UserRole + 1, flight->siteSuggested ? text(flight->site) : QString());
    }
    unnamedBox_->setVisible(unnamedList_->count() > 0);
    if (unnamedList_->count() > 0) {
        unnamedList_->setCurrentRow(0);
        if (!chosen.isEmpty()) launchName_->setText(chosen);
    }
}

void LogbookWindow::nameLaunch() {
    const QListWidgetItem* item = unnamedList_->currentItem();
    const QString name = launchName_->text().trimmed();
    if (!item || name.isEmpty()) return;
    logbook::Logbook& book = keeper_.book();
    book.setSite(item->data(Qt::UserRole).toLongLong(), name.toStdString());
    // Naming the site names every flight from there: those are no longer asked about.
    std::vector<std::int64_t> rest;
    for (const std::int64_t id : keeper_.unnamedLaunches()) {
        const auto flight = book.flight(id);
        if (flight && (flight->site.empty() || flight->siteSuggested)) rest.push_back(id);
    }
    launchName_->clear();
    keeper_.setUnnamedLaunches(rest);
    refresh();
}

void LogbookWindow::useOnlineMapSetting() {
    const map::OnlineMapSettings settings = map::readOnlineMapSettings(context_.settings());
    {
        const QSignalBlocker quiet(onlineMap_);
        onlineMap_->setChecked(settings.enabled);
    }
    details_->setTiles(nullptr);
    tiles_ = map::onlineTilesFor(settings, map::tileCacheFolder());
    if (tiles_ && !tiles_->usable()) {
        setStatus(text("Die Kachel-URL " + settings.urlTemplate +
                       " ist keine, die Karte hat keinen Hintergrund"));
        tiles_.reset();
    }
    details_->setTiles(tiles_.get());
}

void LogbookWindow::setOnlineMap(bool on) {
    map::OnlineMapSettings settings = map::readOnlineMapSettings(context_.settings());
    settings.enabled = on;
    map::writeOnlineMapSettings(context_.settings(), settings);
    useOnlineMapSetting();
}

}  // namespace qr::logbookwindow
