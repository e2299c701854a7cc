/*
 * Blanks the fast-changing progress values in a copy, leaving the caller's own value untouched.
 */
#include "models/LiveValues.h"

namespace corbelan {

KitOperation controlsOf(KitOperation job)
{
    job.progress = {};
    return job;
}

PatcherDownloader::State controlsOf(PatcherDownloader::State download)
{
    download.received = 0;
    download.expected = 0;
    return download;
}

} // namespace corbelan
