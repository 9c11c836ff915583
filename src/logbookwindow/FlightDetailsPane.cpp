#include "logbookwindow/FlightDetailsPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "logbook/BookFlight.h"
#include "logbook/FlightText.h"
#include "logbookwindow/BackgroundJob.h"
#include "logbookwindow/BarogramView.h"
#include "logbookwindow/FlightMapView.h"
#include "session/BookKeeper.h"
#include "windowkit/AppContext.h"

namespace qr::logbookwindow {

namespace {

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QString scoreText(const std::optional<logbook::Score>& score) {
    if (!score) return QStringLiteral("XContest: noch nicht berechnet");
    if (score->type.empty()) return QStringLiteral("XContest: keine Wertung");
    return text("XContest: " + score->type + ", " + logbook::text::number(score->km, 2, true) +
                " km, " + logbook::text::number(score->points, 2, true) + " Punkte");
}

// An editable box of the names the book knows, showing the flight's own.
void fillNames(QComboBox& box, const std::vector<std::string>& names, const std::string& current) {
    box.clear();
    for (const std::string& name : names) box.addItem(text(name));
    box.setCurrentText(text(current));
}

}  // namespace

FlightDetailsPane::FlightDetailsPane(AppContext& context, BookKeeper& keeper, QWidget* parent)
    : QWidget(parent), context_(context), keeper_(keeper) {
    setObjectName("FlugDetails");

    title_ = new QLabel(this);
    title_->setObjectName("FlugTitel");
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    title_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    score_ = new QLabel(this);
    score_->setObjectName("Wertung");
    proven_ = new QCheckBox(QStringLiteral("nachgewiesen"), this);
    proven_->setObjectName("Nachgewiesen");
    // Shows, does not take: the tick says whether the search proved the score best.
    proven_->setEnabled(false);
    proven_->setAccessibleDescription(
        QStringLiteral("Angehakt, wenn die Suche bewiesen hat, dass keine Lösung mehr Punkte "
                       "bringt"));
    auto* scoreRow = new QHBoxLayout;
    scoreRow->addWidget(score_, 1);
    scoreRow->addWidget(proven_);

    facts_ = new QTableWidget(0, 2, this);
    facts_->setObjectName("FlugDaten");
    facts_->setAccessibleName(QStringLiteral("Daten des Flugs"));
    facts_->setHorizontalHeaderLabels({QStringLiteral("Feld"), QStringLiteral("Wert")});
    facts_->verticalHeader()->hide();
    facts_->horizontalHeader()->setStretchLastSection(true);
    facts_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    facts_->setSelectionBehavior(QAbstractItemView::SelectRows);
    facts_->setWordWrap(false);

    comment_ = new QLineEdit(this);
    comment_->setObjectName("Kommentar");
    glider_ = new QComboBox(this);
    glider_->setObjectName("Fluggeraet");
    glider_->setEditable(true);
    glider_->setInsertPolicy(QComboBox::NoInsert);
    site_ = new QComboBox(this);
    site_->setObjectName("Startplatz");
    site_->setEditable(true);
    site_->setInsertPolicy(QComboBox::NoInsert);
    apply_ = new QPushButton(QStringLiteral("Ü&bernehmen"), this);
    apply_->setObjectName("Uebernehmen");
    auto* editor = new QGroupBox(QStringLiteral("Bearbeiten"), this);
    auto* form = new QFormLayout(editor);
    form->addRow(QStringLiteral("&Kommentar:"), comment_);
    form->addRow(QStringLiteral("&Fluggerät:"), glider_);
    form->addRow(QStringLiteral("S&tartplatz:"), site_);
    form->addRow(QString(), apply_);
    comment_->setAccessibleName(QStringLiteral("Kommentar"));
    glider_->setAccessibleName(QStringLiteral("Fluggerät"));
    site_->setAccessibleName(QStringLiteral("Startplatz"));
    site_->setToolTip(
        QStringLiteral("Ein neuer Name benennt den Startplatz dieses Flugs und jeden Flug, der "
                       "dort startete"));

    barogram_ = new BarogramView(this);
    map_ = new FlightMapView(this);

    auto* left = new QVBoxLayout;
    left->addWidget(title_);
    left->addLayout(scoreRow);
    left->addWidget(facts_, 1);
    left->addWidget(editor);
    auto* right = new QVBoxLayout;
    right->addWidget(map_, 3);
    right->addWidget(barogram_, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(left, 2);
    layout->addLayout(right, 3);

    // One cursor: the moment under the mouse on either picture is marked on both.
    const auto mark = [this](std::optional<double> time) {
        barogram_->setCursorTime(time);
        map_->setCursorTime(time);
    };
    connect(barogram_, &BarogramView::hovered, this, mark);
    connect(map_, &FlightMapView::hovered, this, mark);
    connect(apply_, &QPushButton::clicked, this, guarded(context_, [this] { apply(); }));
    connect(comment_, &QLineEdit::returnPressed, apply_, &QPushButton::click);

    showFlight(std::nullopt);
}

FlightDetailsPane::~FlightDetailsPane() = default;

void FlightDetailsPane::showFlight(std::optional<std::int64_t> flight) {
    flight_ = flight;
    ++generation_;
    for (QWidget* control : std::initializer_list<QWidget*>{comment_, glider_, site_, apply_})
        control->setEnabled(flight.has_value());
    if (!flight) {
        title_->setText(QStringLiteral("Kein Flug gewählt"));
        score_->clear();
        proven_->setChecked(false);
        facts_->setRowCount(0);
        comment_->clear();
        glider_->clear();
        site_->clear();
        barogram_->setFlight({});
        map_->setFlight({});
        return;
    }
    showFacts();
    std::vector<flight::Fix> fixes =
        flight::fixesOfIgcText(keeper_.book().igcBytes(*flight).value_or(std::string()));
    barogram_->setFlight(fixes);
    map_->setFlight(fixes);
    startSolution(std::move(fixes));
}

void FlightDetailsPane::refresh() {
    if (flight_) showFacts();
}

void FlightDetailsPane::setTiles(map::OnlineTiles* tiles) {
    map_->setTiles(tiles);
}

bool FlightDetailsPane::solutionPending() const {
    return !solutions_.empty() && !solutions_.back()->isFinished();
}

void FlightDetailsPane::showFacts() {
    logbook::Logbook& book = keeper_.book();
    const std::optional<logbook::FlightDetails> details = book.flight(*flight_);
    if (!details) {
        showFlight(std::nullopt);
        return;
    }
    title_->setText(
        text("Flug " + std::to_string(details->id) + ": " + logbook::text::flightLabel(*details)));
    score_->setText(scoreText(details->xcontest));
    proven_->setChecked(details->xcontest && details->xcontest->optimal);
    const auto rows = logbook::text::detailRows(*details, true);
    facts_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        facts_->setItem(r, 0, new QTableWidgetItem(text(rows[r].first)));
        facts_->setItem(r, 1, new QTableWidgetItem(text(rows[r].second)));
    }
    facts_->resizeColumnToContents(0);
    comment_->setText(text(details->comment));
    std::vector<std::string> gliders, sites;
    for (const logbook::GliderRow& g : book.gliders()) gliders.push_back(g.name);
    for (const logbook::SiteRow& s : book.sites()) sites.push_back(s.name);
    fillNames(*glider_, gliders, details->glider);
    fillNames(*site_, sites, details->site);
}

void FlightDetailsPane::startSolution(std::vector<flight::Fix> fixes) {
    std::erase_if(solutions_, [](const auto& job) { return job->isFinished(); });
    if (fixes.empty()) return;
    const int generation = generation_;
    solutions_.push_back(
        std::make_unique<BackgroundJob>([this, generation, fixes = std::move(fixes)](
                                            std::stop_token, const BackgroundJob::Post& post) {
            xc::ScoreResult solution = logbook::xcontestSolution(fixes);
            post([this, generation, solution = std::move(solution)] {
                if (generation == generation_) map_->setSolution(solution);
            });
        }));
}

void FlightDetailsPane::apply() {
    if (!flight_) return;
    logbook::Logbook& book = keeper_.book();
    const std::optional<logbook::FlightDetails> details = book.flight(*flight_);
    if (!details) return;
    const std::string comment = comment_->text().toStdString();
    const std::string glider = glider_->currentText().trimmed().toStdString();
    const std::string site = site_->currentText().trimmed().toStdString();
    if (comment != details->comment) book.setComment(*flight_, comment);
    if (!glider.empty() && glider != details->glider) book.setGlider(*flight_, glider);
    if (!site.empty() && (site != details->site || details->siteSuggested))
        book.setSite(*flight_, site);
    showFacts();
    emit edited();
}

}  // namespace qr::logbookwindow
