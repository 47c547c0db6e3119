// Keeps the local catalogue of a till that sells while the server is away up to date, from
// the start on while the server answered: the updater works on its own thread and link; a
// timer on the window thread tells the cashier, once, when the server cannot keep one.
#pragma once

#include <QTimer>
#include <memory>

#include "offline/catalogue_sync.h"
#include "offline/local_catalogue.h"

namespace orvo {

struct Terminal;

class OfflineWatch {
 public:
  // Starts nothing unless the till is online and set to sell while the server is away.
  explicit OfflineWatch(Terminal& t);
  ~OfflineWatch();

 private:
  void check();

  Terminal& t_;
  std::unique_ptr<LocalCatalogue> catalogue_;
  std::unique_ptr<CatalogueUpdater> updater_;
  QTimer timer_;
  bool told_ = false;
};

}  // namespace orvo
