#pragma once
// The shift report as a PDF (Qt's PDF writer, A4 upright): a head with the machine, the shift, its
// date and times; for each mode every entry of the table with the export's figures, a Pareto chart
// of the top faults by duration and by count with the cumulative share, and the comparison with the
// earlier shifts. Every page carries the head's line and its number "Page N of M".

#include <QByteArray>
#include <QDateTime>
#include <filesystem>

#include "report/plant_report.h"
#include "report/shift_report.h"

namespace qmv::report {

// The PDF's bytes; `made` is the time printed in each page's foot.
QByteArray reportPdf(const ShiftReport& report, const hmi::Texts& texts, const QDateTime& made);

// The PDF written to `file`, replaced whole (never half-written), beneath `confinedTo` when it is
// given; throws what the write threw.
void writeReportPdf(const ShiftReport& report, const hmi::Texts& texts, const std::filesystem::path& file,
                    const std::filesystem::path& confinedTo = {});

// The plant report as a PDF of the same pages: the head with the range, the mode, its shifts and
// machines; the Pareto of the largest (machine, fault) pairs as a chart and a table with the
// cumulative share; each machine's total.
QByteArray plantReportPdf(const PlantReport& report, const hmi::Texts& texts, const QDateTime& made);
void writePlantReportPdf(const PlantReport& report, const hmi::Texts& texts,
                         const std::filesystem::path& file);

}  // namespace qmv::report
