#include "data/ado_connection.h"

#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <fstream>

#include "data/driver.h"
#include "platform/files.h"
#include "support/message_capture.h"
#include "support/temp_dir.h"
#include "support/test_sql.h"

namespace fs = std::filesystem;

TEST(AdoConnection, MissingFileIsReportedAndNotCreated) {
    if (TestOnPostgres()) GTEST_SKIP() << "a file of its own";
    TempModuleFolder temp;
    MessageCapture capture;
    CAdoConnection connection;
    EXPECT_EQ(connection.ConnectDatabase(GetDatabasePath()), 0);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].caption, "连接失败");
    EXPECT_FALSE(capture.Messages()[0].text.empty());
    EXPECT_FALSE(fs::exists(GetDatabasePath()));
    EXPECT_FALSE(fs::exists(temp.Path() + "OrviMdb"));
    EXPECT_EQ(connection.GetConnection(), nullptr);
}

TEST(AdoConnection, DamagedFileIsReportedUnderConnectionFailed) {
    if (TestOnPostgres()) GTEST_SKIP() << "a file of its own";
    TempModuleFolder temp;
    MakeSureDirectoryPathExists(GetDatabasePath());
    std::ofstream(GetDatabasePath()) << "this is not a database, just some text\n";
    MessageCapture capture;
    CAdoConnection connection;
    EXPECT_EQ(connection.ConnectDatabase(GetDatabasePath()), 0);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].caption, "连接失败");
}

TEST(AdoConnection, SecondConnectKeepsTheOpenConnection) {
    TempModuleFolder temp;
    std::string path = temp.CreateDatabase();
    MessageCapture capture;
    CAdoConnection connection;
    ASSERT_EQ(connection.ConnectDatabase(path), 1);
    _ConnectionPtr first = connection.GetConnection();
    EXPECT_EQ(connection.ConnectDatabase("/no/such/file"), 1);
    EXPECT_EQ(connection.GetConnection(), first);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(AdoConnection, ExecuteSqlResultsAndMessages) {
    TempModuleFolder temp;
    std::string path = temp.CreateDatabase();
    MessageCapture capture;

    CAdoConnection never;
    EXPECT_EQ(never.ExecuteSql("DELETE FROM SaleTable"), 0);
    EXPECT_EQ(capture.Count(), 0u);

    CAdoConnection connection;
    ASSERT_EQ(connection.ConnectDatabase(path), 1);
    EXPECT_EQ(connection.ExecuteSql(
                  "INSERT INTO ObjectPar (ObjectParName, ObjectParType) VALUES ('人民币', 8)"),
              1);
    EXPECT_EQ(connection.ExecuteSql("DELETE FROM NoSuchTable"), 0);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].caption, "OrviCrm");
    QString text = QString::fromStdString(capture.Messages()[0].text).toLower();
    EXPECT_TRUE(text.contains("nosuchtable")) << capture.Messages()[0].text;  // a server folds it

    capture.Clear();
    connection.CloseDatabase();
    EXPECT_EQ(connection.ExecuteSql("DELETE FROM SaleTable"), 0);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].text, "数据库连接未知错误，无法捕捉具体错误信息!");
    EXPECT_EQ(capture.Messages()[0].caption, "错误");
    // Opening again after a close makes a new connection.
    EXPECT_EQ(connection.ConnectDatabase(path), 1);
    EXPECT_NE(connection.GetConnection(), nullptr);
}

TEST(AdoConnection, ShownLocationsHaveNoPassword) {
    const struct {
        const char* location;
        const char* shown;
    } cases[] = {
        {"host=db.example password=goodpw dbname=orvicrm", "dbname=orvicrm host=db.example"},
        {"host=db.example password = goodpw user=crm", "user=crm host=db.example"},
        {"password='good pw' dbname=orvicrm", "dbname=orvicrm"},
        {"postgresql://crm:secret@db.example:5433/orvicrm",
         "user=crm dbname=orvicrm host=db.example port=5433"},
        {"postgres://crm@db.example/orvicrm?password=secret&application_name=seat%201",
         "user=crm dbname=orvicrm host=db.example application_name='seat 1'"},
        {"host=db.example password='unterminated", "(连接字符串有误)"},
        {"/srv/crm/OrviCrm.db", "/srv/crm/OrviCrm.db"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShownLocation(c.location), c.shown) << c.location;
}
