#pragma once

#include "databank/Data.h"
#include "databank/State.h"
#include "logs/Logs.h"
#include "platform/Error.h"
#include "platform/FaultHost.h"
#include "tests/World.h"

// A started store with its log on: tempdir C:\Temp, runpath C:\Prog, and a
// fault-injecting host that counts every call.
class StoreWorld : public World {
 protected:
  void SetUp() override {
    World::SetUp();
    Data::State().tempdir = "C:\\Temp";
    Data::State().runpath = "C:\\Prog";
    Logs::RotateIoLog(false);
  }

  std::string SetValue(const std::string& databank, const std::string& key, std::string value) {
    Data::Set(databank, key, value);
    return value;
  }

  platform::FaultHost host_;
  platform::ScopedHost installed_{host_};
};
