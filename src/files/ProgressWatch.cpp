/*
 * Keeps the living watches of each thread as a chain through m_outer; Tell asks the innermost, and
 * destruction restores the one before.
 */
#include "ProgressWatch.h"

#include <utility>

namespace files {

namespace {

thread_local ProgressWatch* t_watch = nullptr;

} // namespace

ProgressWatch::ProgressWatch(Report report) : m_report(std::move(report)), m_outer(t_watch)
{
    t_watch = this;
}

ProgressWatch::~ProgressWatch()
{
    t_watch = m_outer;
}

bool ProgressWatch::Tell(size_t done, size_t total)
{
    return !t_watch || !t_watch->m_report || t_watch->m_report(done, total);
}

} // namespace files
