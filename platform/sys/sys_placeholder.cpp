// placeholder until the services land
namespace yx::sys {}
