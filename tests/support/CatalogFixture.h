#pragma once

#include "catalog/Catalogs.h"
#include "catalog/DatMod.h"
#include "catalog/SQL.h"

#include "tests/support/EnvGuard.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(" | ").toStdString() << ']'; }

// A fresh catalog made by the program's own creation code in a temporary program folder, opened
// as the global DM.
class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FEnv.Set("ZARN_APPDIR", FDir.path().toUtf8());
        ASSERT_TRUE(QDir(FDir.path()).mkpath("Catalogs"));
        ASSERT_TRUE(CreateCatalog(FPath));
        FDM = std::make_unique<TDM>();
        DM = FDM.get();
        ASSERT_TRUE(DM->OpenCatalog(FPath)) << DM->LastError().toStdString();
    }
    void TearDown() override
    {
        FDM.reset();
        DM = nullptr;
        FEnv.Restore();
    }

    QVariant Value(const QString& sql, const QVariant& params = {})
    {
        QVariant r;
        EXPECT_TRUE(ExecSQL(sql, params, r)) << sql.toStdString();
        return r;
    }

    QTemporaryDir FDir;
    TEnvGuard FEnv;
    QString FPath;
    std::unique_ptr<TDM> FDM;
};
