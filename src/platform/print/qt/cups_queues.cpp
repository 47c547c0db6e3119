// Queues and raw jobs through libcups.
#include "platform/print/qt/cups_queues.h"

#include <cups/cups.h>

#include <string>

namespace orvo {

namespace {

// An option the queue does not have reads as empty. The value is copied, so it outlives the
// destination list it came from.
std::string Option(const cups_dest_t& d, const char* name) {
  const char* v = cupsGetOption(name, d.num_options, d.options);
  return v ? v : "";
}

// A failed request leaves its reason in cupsLastErrorString().
std::string LastError() {
  const char* s = cupsLastErrorString();
  return s ? s : "";
}

}  // namespace

Result<std::vector<PrinterInfo>> CupsQueues() {
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  // A count of 0 means either no queues or a failed request; only the last error tells them apart,
  // and no queues at all is a valid empty list.
  if (n == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    return Status::IoError("printers cannot be listed: " + LastError());
  }
  std::vector<PrinterInfo> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const cups_dest_t& d = dests[i];
    PrinterInfo p;
    p.name = d.name ? d.name : "";
    // An instance is a saved set of options for a queue; it is listed as "queue/instance" to keep
    // the names distinct.
    if (d.instance) p.name += std::string("/") + d.instance;
    p.driver = Option(d, "printer-make-and-model");
    p.port = Option(d, "device-uri");
    out.push_back(std::move(p));
  }
  // The entries in out own copies of their strings, so the list can go now.
  cupsFreeDests(n, dests);
  return out;
}

Status CupsRawJob(std::string_view printer, std::string_view document, ByteSpan bytes) {
  const std::string name(printer);
  const std::string title(document);
  // An empty name would ask CUPS for the default queue; the caller named none.
  cups_dest_t* dest =
      name.empty() ? nullptr : cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
  if (!dest) return Status::NotFound("no printer named " + name);
  // The lookup only proves that the queue exists; the job calls below go by name.
  cupsFreeDests(1, dest);

  // Job ids are positive; 0 reports a failure.
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.c_str(), title.c_str(), 0, nullptr);
  if (job <= 0) return Status::IoError("job refused: " + LastError());
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.c_str(), job, title.c_str(), CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    // The job already exists in the scheduler at this point, so it is cancelled rather than left
    // there without a document.
    cupsCancelJob2(CUPS_HTTP_DEFAULT, name.c_str(), job, 0);
    return Status::IoError("document refused: " + LastError());
  }
  // With no bytes the write is skipped, but the document is still finished and the job goes out
  // empty.
  if (!bytes.empty() &&
      cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(bytes.data()),
                           bytes.size()) != HTTP_STATUS_CONTINUE) {
    // The document request is still open on the shared default connection, so it is ended before
    // the cancel request uses that connection.
    cupsFinishDocument(CUPS_HTTP_DEFAULT, name.c_str());
    cupsCancelJob2(CUPS_HTTP_DEFAULT, name.c_str(), job, 0);
    return Status::IoError("write failed: " + LastError());
  }
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    return Status::IoError("job not accepted: " + LastError());
  }
  return Status::Ok();
}

}  // namespace orvo
