#pragma once
// The jobs the content back end runs for one file: processing its metadata (the serialized file
// opened over the received pages, its objects created before their data is read, the remapping set
// of its references built), reading a run of objects from pages, and handing the read objects to
// the front end for main-thread integration.
#include <cstdint>

class FileStreamerReader;
struct ContentLoadFileContextBE;

// The metadata job. Sets metadataFailed when the metadata cannot be read or names bytes past the
// end of the file: then no object is created.
void ProcessContentMetadata(ContentLoadFileContextBE& file);
// A read job: objects first .. first + count - 1. Objects whose data could not be read completely
// stay unread and fail the file.
void ReadContentObjects(ContentLoadFileContextBE& file, uint32_t first, uint32_t count, FileStreamerReader& reader);
// The update job, after every read job has finished.
void QueueContentObjectsForIntegration(ContentLoadFileContextBE& file);
