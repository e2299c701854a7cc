#include "platform/LinuxVirtualMachineDetection.h"
#include "platform/PlatformServices.h"

#include "TestPaths.h"
#include "process/ProcessToolRunner.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

QString fixturePath(const char *relative)
{
    return (TestPaths::fixturesDir() + QStringLiteral("/")) + QString::fromUtf8(relative);
}

const QString kMissing = fixturePath("cpuinfo/does-not-exist.txt");

struct DetectionCase
{
    const char *name;
    QString cpuInfo;
    QString hypervisorType;
    bool expected;
};

void PrintTo(const DetectionCase &row, std::ostream *out)
{
    *out << row.name;
}

class LinuxVirtualMachineDetectionTest : public ::testing::TestWithParam<DetectionCase>
{
};

TEST_P(LinuxVirtualMachineDetectionTest, AnswersFromTheProcessorFlagOrTheHypervisorType)
{
    const DetectionCase &row = GetParam();
    EXPECT_EQ(LinuxVirtualMachineDetection(row.cpuInfo, row.hypervisorType).isVirtualMachine(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, LinuxVirtualMachineDetectionTest,
    ::testing::Values(DetectionCase{"x86_guest", fixturePath("cpuinfo/x86-virtual-machine.txt"), kMissing, true},
                      // "vmx" and a stray "hypervisor" outside the flags line make no guest.
                      DetectionCase{"x86_host", fixturePath("cpuinfo/x86-bare-metal.txt"), kMissing, false},
                      DetectionCase{"arm_without_flags", fixturePath("cpuinfo/arm64.txt"), kMissing, false},
                      DetectionCase{"xen_named", fixturePath("cpuinfo/arm64.txt"),
                                    fixturePath("sys-hypervisor/xen-type.txt"), true},
                      DetectionCase{"blank_hypervisor_type", fixturePath("cpuinfo/x86-bare-metal.txt"),
                                    fixturePath("sys-hypervisor/empty-type.txt"), false},
                      DetectionCase{"nothing_readable", kMissing, kMissing, false}),
    [](const auto &row) { return std::string(row.param.name); });

// systemd's own detection, which also reads DMI and device-tree data, is the independent
// answer; without it the processor flags are read directly.
TEST(LinuxVirtualMachineDetectionSystemTest, AgreesWithTheSystemsOwnDetection)
{
    bool expected = false;
    if (QFile::exists(QStringLiteral("/usr/bin/systemd-detect-virt"))) {
        const CommandResult result =
            ProcessToolRunner().run(QStringLiteral("/usr/bin/systemd-detect-virt"), {QStringLiteral("--vm")}, 10);
        ASSERT_TRUE(result.status == 0 || result.status == 1) << result.status;
        expected = result.status == 0;
    } else {
        QFile cpuInfo(QStringLiteral("/proc/cpuinfo"));
        ASSERT_TRUE(cpuInfo.open(QIODevice::ReadOnly));
        const QByteArray text = cpuInfo.readAll();
        expected = text.contains(" hypervisor ") || text.contains(" hypervisor\n");
    }
    EXPECT_EQ(PlatformServices::system().virtualMachine->isVirtualMachine(), expected);
}

} // namespace
