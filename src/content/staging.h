#pragma once
// Resource staging: every resource reaches a control as a file in the scratch
// folder. The folder is private to the user and to this running copy of the
// program (see scratch.cpp for how it is chosen and checked).

#include <QString>
#include <QStringView>

namespace content {

// The scratch folder of this run: "<base>/<slot>", created 0700.
QString ScratchFolder();
// Full path of a fixed scratch file name ("5.rtf", "1.jpg", ...).
QString ScratchFile(QStringView fileName);

// Creates the scratch folder if it is missing. Failures are ignored here; they
// show up as cannot-create-file at the next staging step.
void EnsureScratchFolder();
// Opens the resource first, then creates (empties) `file` and copies the bytes.
// Throws ResourceNotFound (previous file untouched) or CannotCreateFile.
void StageResource(QStringView name, QStringView type, const QString &file);
// Creates (empties) ScratchFile("5.rtf") first, then inflates resource
// "trial"+n of type "rtf" into it in 4096-byte steps. Throws ResourceNotFound
// (file left empty), InflateError ("error") or CannotCreateFile. A stream cut
// short stages what inflated, without error.
void StageChapter(int n);
// Same, into any path (tests, benchmarks, tools).
void StageChapterTo(int n, const QString &file);
// Deletes a scratch file; failures are ignored.
void DeleteScratchFile(const QString &file);

} // namespace content
