// Opening a database: files and servers the module must refuse or must not write to, what a
// connection runs once open, and what it shows of its location.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "data/ado_connection.h"
#include "data/driver.h"
#include "orvicrm/CRstValues.h"
#include "platform/files.h"
#include "support/message_capture.h"
#include "support/recordset_steps.h"
#include "support/scratch_database.h"
#include "support/temp_dir.h"
#include "support/test_sql.h"

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

namespace {

const char kReadOnly[] = "数据库是只读的，不能保存修改。";
const Texts kOurTables = {"SaleTable",   "ChanceTable",   "ConsumeTable", "HistoryTable",
                          "ActiveTable", "FeedBackTable", "FinanceTable", "ObjectPar"};

Texts FilesIn(const std::string& folder) {
    Texts names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Connects once to a location that must be refused: one 连接失败 message naming the tables
// missing (none for a database that could not be read at all), the words expected, and no
// table but ours.
void ExpectRefused(const std::string& location, const Texts& missing, const Texts& words = {}) {
    MessageCapture capture;
    CAdoConnection connection;
    EXPECT_EQ(connection.ConnectDatabase(location), 0);
    EXPECT_EQ(connection.GetConnection(), nullptr);
    EXPECT_FALSE(connection.IsConnected());
    ASSERT_EQ(capture.Count(), 1u);
    const std::string text = capture.Boxes()[0];
    EXPECT_EQ(text.rfind("连接失败: ", 0), 0u) << text;
    EXPECT_NE(text.back(), '\n');
    Texts named;
    for (const std::string& table : kOurTables)
        if (text.find(table) != std::string::npos) named.push_back(table);
    EXPECT_EQ(named, missing) << text;
    for (const std::string& word : words) EXPECT_NE(text.find(word), std::string::npos) << text;
    EXPECT_EQ(text.find("rders"), std::string::npos) << text;  // the other program's table
}

TEST(Connect, FilesThatHoldNoDatabaseOfOursAreRefusedAndLeftAsTheyWere) {
    if (TestOnPostgres()) GTEST_SKIP() << "a file of its own";
    TempModuleFolder temp;
    const std::string path = GetDatabasePath();
    const std::string folder = fs::path(path).parent_path().string();
    ASSERT_EQ(path.rfind(temp.Path(), 0), 0u) << path;  // never a folder outside the test's own
    const struct {
        const char* what;
        std::function<void()> make;
        Texts missing;
    } cases[] = {
        {"no file", nullptr, {}},
        {"damaged file",
         [&] { std::ofstream(path) << "this is not a database, just some text\n"; },
         {}},
        {"zero-length file", [&] { std::ofstream(path).close(); }, kOurTables},
        {"another program's database",
         [&] { RunOnFile(path, "PRAGMA journal_mode=WAL; CREATE TABLE Orders (id INTEGER)"); },
         kOurTables},
        {"two tables dropped",
         [&] {
             temp.CreateDatabase();
             RunOnFile(path, "DROP TABLE FinanceTable; DROP TABLE objectpar");
         },
         {"FinanceTable", "ObjectPar"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        if (c.make) {
            MakeSureDirectoryPathExists(path);
            c.make();
        }
        const auto size = c.make ? fs::file_size(path) : 0;
        ExpectRefused(path, c.missing);
        // Neither a file nor its folder made; a file that was there left as it was.
        EXPECT_EQ(fs::exists(folder) ? FilesIn(folder) : Texts{},
                  c.make ? Texts{"OrviCrm.db"} : Texts{});
        EXPECT_EQ(c.make ? fs::file_size(path) : 0, size);
    }
}

TEST(Connect, ServersThatRefuseAreReportedWithTheReason) {
    if (!TestOnPostgres()) GTEST_SKIP() << "a server's connection";
    const std::string server = std::getenv("ORVICRM_TEST_POSTGRES");
    Texts words = {"authentication failed"};
    if (!ThroughPooler()) words.push_back("orvi_password");  // a pooler does not name the role
    ExpectRefused(server + " user=orvi_password password=wrong", {}, words);
    // The right password logs in: the server's own database has none of our tables.
    ExpectRefused(server + " user=orvi_password password=right-password", kOurTables);
}

TEST(Connect, WritableFileIsSwitchedToWriteAheadLogWhenNoOtherConnectionUsesIt) {
    if (TestOnPostgres()) GTEST_SKIP() << "a file of its own";
    for (bool inUse : {false, true}) {
        SCOPED_TRACE(inUse ? "in use" : "not in use");
        TempModuleFolder temp;
        const std::string path = temp.CreateDatabase();
        RunOnFile(path, "PRAGMA journal_mode=DELETE");
        TestSql other(path);
        if (inUse) {  // another seat halfway through a list
            other.Exec("BEGIN");
            other.Text("SELECT count(*) FROM ObjectPar");
        }
        CAdoConnection connection;
        ASSERT_EQ(connection.ConnectDatabase(path), 1);
        if (inUse) other.Exec("COMMIT");
        EXPECT_EQ(TestSql(path).Text("PRAGMA journal_mode"), inUse ? "delete" : "wal");
    }
}

// Runs check in a child process without root's right to write anywhere; whether it failed
// nothing (the child prints its failures).
bool PassesUnprivileged(const std::function<void()>& check) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        check();
        std::fflush(stdout);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reads, then tries every kind of write: each refused once with the read-only message.
void UseReadOnlyDatabase(const std::string& path) {
    MessageCapture capture;
    {
        CAdoConnection connection;
        ASSERT_EQ(connection.ConnectDatabase(path), 1);
        EXPECT_TRUE(connection.IsReadOnly());
        CRstValues rst(connection.GetConnection(), "ObjectPar");
        std::string name;
        ASSERT_EQ(rst.OpenRecord("SELECT * FROM ObjectPar"), 1);
        EXPECT_EQ(capture.Count(), 0u);

        EXPECT_EQ(SaveNew(rst, "ObjectParName", "新"), 0);  // a new row is refused at the save
        rst.OpenRecord("SELECT * FROM ObjectPar");
        EXPECT_EQ(Save(rst, "ObjectParName", "改"), 0);
        EXPECT_EQ(rst.DeleteRecord(), 0);
        EXPECT_EQ(connection.ExecuteSql("DELETE FROM ObjectPar"), 0);
        EXPECT_EQ(capture.Boxes(), Texts(4, std::string("错误: ") + kReadOnly));
        EXPECT_EQ(rst.GetValue("ObjectParName", name), 1);
        EXPECT_EQ(name, "人民币");
    }
    EXPECT_EQ(FilesIn(fs::path(path).parent_path().string()),
              Texts{fs::path(path).filename().string()});
}

TEST(Connect, ReadOnlyFileOrFolderOpensReadOnlyAndRefusesEveryWriteOnce) {
    if (TestOnPostgres()) GTEST_SKIP() << "a file of its own";
    TempModuleFolder temp;
    std::string made = temp.CreateDatabase();
    RunOnFile(made, "INSERT INTO ObjectPar VALUES ('人民币', 8)");
    chmod(temp.Path().c_str(), 0755);

    // A read-only file in a folder the user may write to; a read-only folder, with characters a
    // file URI must escape.
    const struct {
        const char* folder;
        mode_t fileMode, folderMode;
    } cases[] = {{"file", 0444, 0777}, {"只读 #?%", 0644, 0555}};
    for (const auto& c : cases) {
        const std::string folder = temp.Path() + c.folder, path = folder + "/OrviCrm.db";
        fs::create_directory(folder);
        fs::copy_file(made, path);
        chmod(path.c_str(), c.fileMode);
        chmod(folder.c_str(), c.folderMode);
        EXPECT_TRUE(PassesUnprivileged([&] { UseReadOnlyDatabase(path); })) << c.folder;
        chmod(folder.c_str(), 0755);
    }
}

TEST(Connect, StatementsRunOnTheOpenConnectionAndFailuresAreShown) {
    TempModuleFolder temp;
    const std::string path = temp.CreateDatabase();
    MessageCapture capture;
    CAdoConnection connection;
    EXPECT_EQ(connection.ExecuteSql("DELETE FROM SaleTable"), 0);  // never connected: silent
    ASSERT_EQ(connection.ConnectDatabase(path), 1);
    _ConnectionPtr first = connection.GetConnection();
    EXPECT_EQ(connection.ConnectDatabase("/no/such/file"), 1);  // the open one is kept
    EXPECT_EQ(connection.GetConnection(), first);
    EXPECT_EQ(connection.ExecuteSql(
                  "INSERT INTO ObjectPar (ObjectParName, ObjectParType) VALUES ('人民币', 8)"),
              1);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(connection.ExecuteSql("DELETE FROM NoSuchTable"), 0);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].caption, "OrviCrm");
    EXPECT_TRUE(QString::fromStdString(capture.Texts()[0]).toLower().contains("nosuchtable"))
        << capture.Texts()[0];  // a server folds the name

    capture.Clear();
    connection.CloseDatabase();
    EXPECT_EQ(connection.ExecuteSql("DELETE FROM SaleTable"), 0);
    EXPECT_EQ(capture.Boxes(), Texts{"错误: 数据库连接未知错误，无法捕捉具体错误信息!"});
    EXPECT_EQ(connection.ConnectDatabase(path), 1);  // a new connection after a close
    EXPECT_NE(connection.GetConnection(), nullptr);
    EXPECT_EQ(TestSql(path).Number("SELECT count(*) FROM ObjectPar"), 1);
}

TEST(Connect, LocationsAreToldApartAndShownWithoutPassword) {
    const struct {
        const char* location;
        bool server;
        const char* shown;
    } cases[] = {
        {"host=db.example password=goodpw dbname=orvicrm", true, "dbname=orvicrm host=db.example"},
        {"host=db.example password = goodpw user=crm", true, "user=crm host=db.example"},
        {"password='good pw' dbname=orvicrm", true, "dbname=orvicrm"},
        {"postgresql://crm:secret@db.example:5433/orvicrm", true,
         "user=crm dbname=orvicrm host=db.example port=5433"},
        {"postgres://crm@db.example/orvicrm?password=secret&application_name=seat%201", true,
         "user=crm dbname=orvicrm host=db.example application_name='seat 1'"},
        {"host=db.example password='unterminated", true, "(连接字符串有误)"},
        {"/srv/crm/OrviCrm.db", false, "/srv/crm/OrviCrm.db"},
        {"/srv/a=b/OrviCrm.db", false, "/srv/a=b/OrviCrm.db"},
        {"OrviMdb/OrviCrm.db", false, "OrviMdb/OrviCrm.db"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsServerLocation(c.location), c.server) << c.location;
        EXPECT_EQ(ShownLocation(c.location), c.shown) << c.location;
    }
}

}  // namespace
