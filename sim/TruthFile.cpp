/*
 * Opens the truth file for writing, puts the CSV header first and appends one line per grab,
 * flushing after each so that a reader sees every finished grab while the simulator runs.
 */
#include "sim/TruthFile.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace sim {

namespace {

std::string Ms(const std::optional<double>& ms)
{
    // An absent time becomes an empty field; 12.5 becomes "12.500".
    if (!ms)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", *ms);
    return text;
}

}  // namespace

TruthFile::TruthFile(const std::string& path) : m_file(std::fopen(path.c_str(), "w"))
{
    if (!m_file)
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    std::fprintf(m_file, "%s\n", kHeader);
    std::fflush(m_file);
}

TruthFile::~TruthFile()
{
    std::fclose(m_file);
}

void TruthFile::Write(const GrabTruth& grab)
{
    std::fprintf(m_file, "%d,%d,%s,%s,%s\n", grab.board, grab.grab, Ms(grab.gripMs).c_str(),
                 grab.openingAtGrip ? std::to_string(*grab.openingAtGrip).c_str() : "", Ms(grab.releaseMs).c_str());
    std::fflush(m_file);
}

}  // namespace sim
