// One QApplication for the whole test binary (painting on printers and images needs it),
// and the private CUPS scheduler started before anything asks CUPS for printers.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include "private_cupsd.h"

namespace orvo {

class QtAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    PrivateCupsd::Shared();
    if (!QApplication::instance()) app_ = new QApplication(argc_, argv_);
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  int argc_ = 1;
  char name_[8] = "tests";
  char* argv_[2] = {name_, nullptr};
  QApplication* app_ = nullptr;
};

}  // namespace orvo
